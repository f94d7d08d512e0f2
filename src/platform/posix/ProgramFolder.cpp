#include "ProgramFolder.h"

#include "Files.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Text& overriddenFolder()
{
    static Text folder;
    return folder;
}

Text withSlash(Text folder)
{
    if (folder.empty() || folder.back() != u'/')
        folder += u'/';
    return folder;
}

Text folderOf(const Text& path)
{
    const std::size_t slash = path.rfind(u'/');
    return slash == Text::npos ? Text(u".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool isLink(const Text& path)
{
    struct stat info;
    return ::lstat(utf8FromText(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The folder of the running executable, as the system reports it.
Text executableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return Text(u"./");
    return withSlash(folderOf(textFromUtf8(std::string_view(buffer, std::size_t(length)))));
}

} // namespace

// Whether the folder is one that autorun.sh makes for a start of its copy: "run." and six
// characters, in the folder of a whole copy (which holds ".complete"). Only such a folder stands
// for a medium elsewhere; a medium's own folder whose settings link to another folder with a
// launcher (a folder of the user's) never moves the launcher's settings and saves there.
bool isStartFolderOfACopy(const Text& own)
{
    const Text folder = own.substr(0, own.size() - 1);
    const std::size_t slash = folder.rfind(u'/');
    if (slash == Text::npos)
        return false;
    const Text name = folder.substr(slash + 1);
    struct stat info;
    const std::string complete = utf8FromText(folder.substr(0, slash + 1) + u".complete");
    return name.size() == 10 && name.compare(0, 4, u"run.") == 0 &&
           ::lstat(complete.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Text mediumFolderBehind(TextView folder)
{
    const Text own = withSlash(Text(folder));
    if (!isStartFolderOfACopy(own))
        return own;
    const Text ownCanonical = canonicalPath(own);
    // Links the copy's folder always holds: the settings where there are any, and the script
    // that made the copy.
    for (const TextView name : {TextView(u"Launcher.ini"), TextView(u"autorun.sh")}) {
        const Text link = own + Text(name);
        if (!isLink(link))
            continue;
        const Text target = canonicalPath(link);
        if (target.empty())
            continue;
        const Text medium = folderOf(target);
        if (medium != ownCanonical && isFile(medium + u"/Launcher"))
            return withSlash(medium);
    }
    return own;
}

Text programFolder()
{
    if (!overriddenFolder().empty())
        return mediumFolderBehind(overriddenFolder());
    static const Text real = executableFolder();
    return mediumFolderBehind(real);
}

void setProgramFolder(TextView folder)
{
    overriddenFolder() = folder.empty() ? Text() : withSlash(Text(folder));
}
