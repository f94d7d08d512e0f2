#pragma once

#include "Text.h"

// The folder of the running executable, with a trailing separator. Settings, the system pack and
// relative paths of the settings are found there, wherever the medium is mounted; the current
// folder of the process plays no part.
//
// On Linux a medium that may not run programs is served by a copy of the launcher in the user's
// cache, beside links to everything on the medium. The folder the user knows is then the
// medium's, and it is the one reported: the settings file, messages that name it and the paths the
// editor shows and stores all refer to the medium, never to the hidden copy.
Text programFolder();

// The folder that `folder` stands for: `folder` itself, or, where it is the folder autorun.sh
// makes for a start of the launcher's copy ("run." and six characters, in a folder of a whole copy,
// which holds ".complete") beside links into its medium (its "Launcher.ini" or "autorun.sh" a link
// into a folder that holds a "Launcher" of its own), that medium's folder. With a trailing
// separator.
Text mediumFolderBehind(TextView folder);

// Replaces the folder that programFolder() reports; an empty text restores the real one.
// Tests use it to run the program against a fixture folder.
void setProgramFolder(TextView folder);
