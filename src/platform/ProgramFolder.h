#pragma once

#include <QString>

// The folder of the running executable, with a trailing "/". Settings, the system pack and
// relative paths of the settings are found there, wherever the medium is mounted; the current
// folder of the process plays no part.
QString programFolder();

// Replaces the folder that programFolder() reports; an empty text restores the real one.
// Tests use it to run the program against a fixture folder.
void setProgramFolder(const QString& folder);
