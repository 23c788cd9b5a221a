#include "core/forms/walk_progress.h"

namespace wegnetz {

namespace walk_progress {

std::string foundText(int found) { return "Verzeichnisse gefunden: " + germanCount(found); }

namespace {

// One kind of missing folder: the count, what became of them (in the singular and the
// plural), and the first few named, with the system's reason where each has one of its own
// (a vanished folder's would only repeat the heading).
std::string missingPart(int count, const std::vector<GenerationOutcome::Unreadable>& first,
                        const char* one, const char* several, bool withReasons) {
    std::string text = count == 1 ? std::string("1 Verzeichnis ") + one +
                                        "; seine Unterverzeichnisse fehlen in der Liste:\n"
                                  : germanCount(count) + " Verzeichnisse " + several +
                                        "; ihre Unterverzeichnisse fehlen in der Liste:\n";
    for (const auto& u : first) {
        text += "\n" + u.path;
        if (withReasons && !u.reason.empty()) text += " (" + u.reason + ")";
    }
    const int rest = count - static_cast<int>(first.size());
    if (rest > 0) text += "\nund " + germanCount(rest) + " weitere";
    return text;
}

}  // namespace

std::string missingText(const GenerationOutcome& outcome) {
    std::string text;
    if (outcome.unreadable > 0)
        text = missingPart(outcome.unreadable, outcome.unreadableFirst,
                           "konnte nicht gelesen werden", "konnten nicht gelesen werden", true);
    if (outcome.vanished > 0) {
        if (!text.empty()) text += "\n\n";
        // Renamed or deleted on the share while the walk ran: it was there, so the list that
        // misses what was below it is no whole list either.
        text += missingPart(outcome.vanished, outcome.vanishedFirst,
                            "ist während der Listenerstellung verschwunden",
                            "sind während der Listenerstellung verschwunden",
                            /*withReasons=*/false);
    }
    return text;
}

}  // namespace walk_progress
}  // namespace wegnetz
