// The info dialog's texts: what the tool does, who wrote it, where its home page is.
#pragma once

namespace wegnetz::about {

inline constexpr const char* kCaption = "INFO";
inline constexpr const char* kTitle = "wegnetz.lst Generator";
inline constexpr const char* kSubtitle = "Die Pro/ENGINEER-Datei wegnetz.lst komfortabel erstellen";
inline constexpr const char* kDetailsLabel = "Details:";
inline constexpr const char* kAuthor = "Autor: Jens Hartmann";
inline constexpr const char* kContact = "jh@wegnetz.example.org";
inline constexpr const char* kHomePage = "https://wegnetz.example.org/";

// Six lines, each ended by CR LF, the last one too.
inline constexpr const char* kDetails =
    "Die Nutzung ist frei und geschieht auf eigene Verantwortung. Das Programm erstellt die \r\n"
    "Pro/ENGINEER Datei wegnetz.lst. \r\n"
    "Um auf die darin enthaltenen Pfade zuzugreifen, müssen Sie die \r\n"
    "config-Option \"search_path_file >Pfad<\" in der config.pro definiert \r\n"
    "haben. Für Schäden, die aus der Nutzung des Programms oder der von ihm \r\n"
    "erstellten Dateien entstehen, übernimmt der Autor keine Haftung.\r\n";

}  // namespace wegnetz::about
