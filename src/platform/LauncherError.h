#pragma once

#include "Text.h"

#include <exception>
#include <string>

// The one error type of the program: it carries the message the user is shown, already in the
// program's own words. Library code throws it; only the front end's guard catches it.
class LauncherError : public std::exception
{
public:
    explicit LauncherError(Text message) : text(std::move(message)), utf8(utf8FromText(text)) {}

    const Text& message() const noexcept { return text; }
    const char* what() const noexcept override { return utf8.c_str(); }

private:
    Text text;
    std::string utf8;
};
