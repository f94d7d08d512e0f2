#pragma once

#include "Text.h"

// How an argument travels on a Windows command line, which a started program splits into its
// arguments itself (CommandLineToArgvW and the C runtime share the rules): only the text is
// handed over, not the list. Portable, so that both builds check the rules.

// `argument` as one argument of a command line, which CommandLineToArgvW and the C runtime read
// back unchanged: in double quotes (always, as Explorer passes "%1", so that blanks, "&", "^" or
// "(" are plain text also to cmd.exe), each quote in it escaped as \", and the backslashes before
// a quote or the closing quote doubled ("C:\Films\" gives "C:\Films\\").
Text quotedCommandLineArgument(TextView argument);

// Whether Windows starts `program` through cmd.exe, which reads the command line by its own
// rules: a batch file (".bat" or ".cmd", in any case, with the dots and blanks Windows drops from
// the end of a name left out).
bool runsThroughCommandInterpreter(TextView program);

// Whether `argument`, quoted as above, reaches a batch file as plain text: cmd.exe expands
// "%NAME%" (and "!NAME!" where delayed expansion is on) also inside quotes, a quote ends the
// quoted text, after which "&" starts another command, and a line break ends the command line.
// A text with none of them is plain text between the quotes.
bool isPlainForCommandInterpreter(TextView argument);
