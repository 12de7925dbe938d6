/*
 * Sorts media files by the ending of their name and builds the movie player's command line from
 * the settings. Neither function opens the file.
 */
#include "notify/MediaFile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

bool EndsWithNoCase(const char* text, std::size_t length, const char* ending)
{
    // The text must be at least as long as the ending, which the length check in MediaKindOf
    // ensures. For "C:\a.WAV", length 8, the tail starts at 8 - 4 = 4, at ".WAV". Only the text is
    // folded, so endings must be given in lower case.
    const char* tail = text + length - std::strlen(ending);
    for (; *ending != '\0'; ++tail, ++ending)
    {
        if (std::tolower(static_cast<unsigned char>(*tail)) != *ending)
            return false;
    }
    return true;
}

const char* ActionLetter(std::uint32_t action)
{
    // Each result brings the space that separates it from the next parameter.
    switch (action)
    {
    case 1:
        return "E ";
    case 2:
        return "M ";
    default:
        return " ";
    }
}

} // namespace

MediaKind MediaKindOf(const char* file)
{
    const std::size_t length = std::strlen(file);
    if (length < 4)
        return MediaKind::Document;
    if (EndsWithNoCase(file, length, ".wav"))
        return MediaKind::Sound;
    if (EndsWithNoCase(file, length, ".avi") || EndsWithNoCase(file, length, ".mov"))
        return MediaKind::Movie;
    return MediaKind::Document;
}

std::string MoviePlayerParameters(const CGlobalSettings& settings, const char* file)
{
    char sizeAndSpeed[64];
    std::snprintf(sizeAndSpeed, sizeof sizeAndSpeed, "/size=%u /speed=%.2f ",
                  static_cast<unsigned>(settings.VintrelerSize), settings.VintrelerSpeed);
    std::string parameters = sizeAndSpeed;
    parameters += "/action=";
    parameters += ActionLetter(settings.VintrelerAction);
    if (settings.VintrelerBlankScreen != 0)
        parameters += "/blankscreen ";
    if (settings.VintrelerOnTop != 0)
        parameters += "/top ";
    parameters += "/file=";
    parameters += file;
    return parameters;
}
