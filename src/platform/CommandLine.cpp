#include "CommandLine.h"

Text quotedCommandLineArgument(TextView argument)
{
    Text quoted(1, u'"');
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each stands for half of what is written.
        if (c == u'"')
            backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

bool runsThroughCommandInterpreter(TextView program)
{
    // "player.cmd. " opens "player.cmd": Windows drops trailing dots and blanks from a name.
    std::size_t end = program.size();
    while (end > 0 && (program[end - 1] == u'.' || program[end - 1] == u' '))
        --end;
    const TextView name = program.substr(0, end);
    if (name.size() < 4)
        return false;
    const TextView extension = name.substr(name.size() - 4);
    return sameTextIgnoringCase(extension, u".bat") || sameTextIgnoringCase(extension, u".cmd");
}

bool isPlainForCommandInterpreter(TextView argument)
{
    for (const char16_t c : argument) {
        if (c == u'"' || c == u'%' || c == u'!' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}
