/*
 * Turns the command line of wegnetz-lst into an Options value or one German error text, and writes
 * the text of --help. Both work from one constant table: an entry holds an option's names, scope
 * and help text and, except for help and version, a function that stores the value and answers
 * with an error, empty on success. parseArguments first looks for what must be known early (UTF-8,
 * help, version), then applies the words from left to right and stops at the first error. Only
 * after the last word does checkCombination judge the options together, so their order on the line
 * is free. optionTable gives the same entries to the manual page and the completion.
 */
#include "cli/options.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "cli/message_text.h"
#include "cli/models.h"

namespace wegnetz::cli {

namespace {

// Stores the value of an option that may be given once. The field itself is the memory: as long as
// it is empty the option counts as not given, so the field must start out empty and needs no flag
// beside it.
std::string once(std::string& field, const std::string& value, const char* name) {
    if (!field.empty()) return std::string("die Option ") + name + " ist mehrfach angegeben";
    // An empty value has to be refused here: stored, it would look like an option never given, and
    // a second use would pass the test above. It is how "--output=" ends.
    if (value.empty())
        return std::string("die Option ") + name + " verlangt einen nicht leeren Wert";
    field = value;
    return {};
}

// For options that may be repeated: each use appends, so the patterns stay in the order of the
// command line and a doubled one is kept twice. `name` serves the message only.
std::string pattern(std::vector<std::string>& into, const std::string& value, const char* name) {
    if (value.empty()) return std::string("die Option ") + name + " verlangt ein Muster";
    into.push_back(value);
    return {};
}

// --max-entries N: a whole number of entries, 1 to the limit.
std::string entryBound(Options& o, const std::string& value) {
    // The digits are read by hand, so signs, blanks, points and trailing letters are all refused:
    // "+5", "1.000" and "10k" fail alike. Leading zeros are accepted within the length limit,
    // "007" gives 7.
    std::size_t n = 0;
    // At most eight digits keep n below 100,000,000, so the multiplication below cannot overflow
    // even a 32-bit size_t. The real limit is tested after the loop.
    bool digits = !value.empty() && value.size() <= 8;
    for (const char c : value) {
        // Once false, `digits` stays false, and n is no longer touched. For "42", n goes 0, 4, 42;
        // for "4x2" it stops at 4 and the value is refused.
        digits = digits && c >= '0' && c <= '9';
        if (digits) n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    // The test for digits comes first because n means nothing without it. Zero consists of digits
    // and fails only at n < 1.
    if (!digits || n < 1 || n > kMaxEntriesLimit)
        return "--max-entries verlangt eine Zahl von 1 bis 10.000.000, nicht „" + value + "“";
    // Nothing is stored before the value has passed. A repeated --max-entries is no error: the
    // last one counts.
    o.maxEntries = n;
    return {};
}

// Every option of wegnetz-lst, in the order of --help. A new one goes here and nowhere else in
// this file; its scope decides whether --check takes it.
constexpr OptionSpec kOptions[] = {
    {"output", 'o', "DATEI", OptionScope::Generate, "die Zieldatei",
     "Die Zieldatei.\n"
     "wegnetz-lst {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string& v) { return once(o.output, v, "-o"); }},
    {"base", 0, "DATEI", OptionScope::Generate, "zuerst diese Liste lesen",
     "Zuerst diese Liste lesen; ihre Zeilen kommen zuerst und werden mit\n"
     "durchsucht (mapkey-Zeilen und eigene Einträge bleiben erhalten). Ihre\n"
     "Zeilen enden wie im Fenster mit CR LF; eine Datei ganz ohne CR (etwa aus\n"
     "einem Unix-Editor) wird an LF geteilt, -v sagt es.\n"
     "wegnetz-lst --base basis.lst {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string& v) { return once(o.base, v, "--base"); }},
    {"dedupe", 0, nullptr, OptionScope::Generate, "doppelte Einträge entfernen",
     "Doppelte Einträge entfernen, wie \"doppelte löschen\" (leere Zeilen und\n"
     "mapkey-Zeilen dürfen mehrfach stehen).\n"
     "wegnetz-lst --dedupe {lib}{sep}teile {lib}{sep}normteile -o wegnetz.lst\n",
     [](Options& o, const std::string&) {
         o.dedupe = true;
         return std::string();
     }},
    {"exclude", 0, "MUSTER", OptionScope::Generate, "Verzeichnisse dieses Namens weglassen",
     "Verzeichnisse dieses Namens samt allem darunter weglassen; ein Muster mit\n"
     "Trennzeichen gilt für den ganzen Pfad (mehrfach möglich).\n"
     "wegnetz-lst --exclude alt --exclude \"*_backup\" {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string& v) { return pattern(o.excludes, v, "--exclude"); }},
    {"only-with", 0, "MUSTER", OptionScope::Generate, "nur Verzeichnisse mit passenden Dateien",
     "Nur Verzeichnisse schreiben, die mindestens eine passende Datei enthalten;\n"
     "die übrigen werden trotzdem durchsucht (mehrfach möglich; die Grenze von\n"
     "32.767 gilt für die geschriebenen Zeilen).\n"
     "wegnetz-lst --only-with \"*.prt*\" --only-with \"*.asm*\" {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string& v) { return pattern(o.onlyWith, v, "--only-with"); }},
    {"map", 0, "PRÄFIX=ERSATZ", OptionScope::Both, "den Anfang der Pfade ersetzen",
     "Den Anfang jedes geschriebenen Pfades ersetzen und den Rest mit dem\n"
     "Trennzeichen des Ersatzes schreiben (mehrfach möglich; der längste\n"
     "passende Präfix gilt).\n"
     "wegnetz-lst --map {map} {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string& v) -> std::string {
         // Parsed into a local and appended only on success, so a refused value leaves no
         // half-filled mapping in the list. Repeated uses append in the order given.
         PathMapping m;
         if (!parseMapping(v, m))
             return "--map verlangt PRÄFIX=ERSATZ mit einem nicht leeren Präfix, nicht „" +
                    shownPath(v) + "“";
         o.mappings.push_back(std::move(m));
         return {};
     }},
    {"quote", 0, nullptr, OptionScope::Generate, "Pfade mit Leerzeichen in Anführungszeichen",
     "Pfade mit Leerzeichen, Komma oder Semikolon in Anführungszeichen setzen.\n"
     "wegnetz-lst --quote {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string&) {
         o.quote = true;
         return std::string();
     }},
    {"allow-empty", 0, nullptr, OptionScope::Generate, "auch eine leere Liste schreiben",
     "Auch schreiben, wenn ein START kein einziges Unterverzeichnis hat (so\n"
     "sieht eine Freigabe aus, die nicht eingehängt ist) oder keines, das\n"
     "--exclude nicht auslässt, wenn --only-with kein durchsuchtes\n"
     "Verzeichnis übrig lässt oder wenn die Liste leer ist und die Zieldatei\n"
     "Zeilen hat. Ohne diese Option wird dann nichts geschrieben\n"
     "(Rückgabewert 1), auch wenn --base Zeilen beisteuert.\n"
     "wegnetz-lst --allow-empty --only-with \"*.prt*\" {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string&) {
         // Judged later, when the list exists; checkCombination still demands a START and a target
         // with this option.
         o.allowEmpty = true;
         return std::string();
     }},
    {"from-settings", 0, nullptr, OptionScope::Generate,
     "Start und Ziel aus den Einstellungen des Fensters",
     "Startverzeichnis (Dir1.Path) und Zieldatei (lbl_file.Caption) aus den\n"
     "gespeicherten Einstellungen des Fensters nehmen; START und -o auf der\n"
     "Befehlszeile gehen vor.\n"
     "wegnetz-lst --from-settings --dedupe\n",
     [](Options& o, const std::string&) {
         // Besides the settings themselves this lifts two demands in checkCombination: START and
         // -o may then both be missing.
         o.fromSettings = true;
         return std::string();
     }},
    {"max-entries", 0, "N", OptionScope::Generate, "höchstens N Einträge",
     "Höchstens N Einträge schreiben, 1 bis 10.000.000 (ohne die Option 32.767,\n"
     "die Grenze des Fensters). Eine längere Liste liest Pro/ENGINEER, das\n"
     "Fenster öffnet sie aber nicht.\n"
     "wegnetz-lst --max-entries 300000 {lib} -o wegnetz.lst\n",
     entryBound},
    {"dry-run", 0, nullptr, OptionScope::Generate, "nichts schreiben, nur die Änderungen zeigen",
     "Nichts schreiben, sondern zeigen, was der Lauf an der Zieldatei ändern\n"
     "würde, auf der Standardausgabe: \"+ PFAD\" je Zeile, die dazukäme, dann\n"
     "\"- PFAD\" je Zeile, die wegfiele, zuletzt die Zahlen (\"12 neu,\n"
     "3 entfernt\"). Verglichen wird Zeile für Zeile, wie Pro/ENGINEER die\n"
     "Datei liest; die Reihenfolge zählt nicht. Der Rückgabewert ist der des\n"
     "echten Laufs (5: die Liste wäre unvollständig); die Zieldatei bleibt\n"
     "unberührt und wird nicht gesperrt.\n"
     "wegnetz-lst --dry-run --dedupe {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string&) {
         o.dryRun = true;
         return std::string();
     }},
    {"utf8", 0, nullptr, OptionScope::Both, "Ausgabe unter Windows in UTF-8",
     "Unter Windows die Ausgabe in eine Datei oder Pipe in UTF-8 schreiben;\n"
     "ohne die Option in der Codepage der Konsole (ohne Konsole der OEM-\n"
     "Codepage), wie \"type\" und \"more\" sie zeigen. Im Konsolenfenster und\n"
     "unter Linux ist die Ausgabe ohnehin richtig.\n"
     "wegnetz-lst --utf8 -v {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string&) {
         // The first loop of parseArguments has already set this for a plain "--utf8". The entry
         // is still needed, or the main loop would call the option unknown and the help would not
         // list it.
         o.utf8 = true;
         return std::string();
     }},
    {"check", 0, "DATEI", OptionScope::Check, "eine Liste prüfen, wie Pro/ENGINEER sie liest",
     "Eine Liste so lesen, wie Pro/ENGINEER sie liest, und je Zeile auf der\n"
     "Standardausgabe melden, was es falsch liest oder unnötig kostet.\n"
     "Pro/ENGINEER liest einen Pfad je Zeile (Zeilenende CR LF, LF oder CR;\n"
     "Leerzeichen am Zeilenende zählen nicht, außer nach einem \"\\\" am Ende).\n"
     "Nur \"!\" als erstes Zeichen macht eine Zeile zum Kommentar, ein\n"
     "Leerzeichen davor nicht. %VAR%, ${VAR} und $VAR kommen aus der Umgebung;\n"
     "relative Pfade gelten ab dem Startordner. Eine Liste für Windows-Clients\n"
     "(Laufwerk, Server oder \"\\\" in einer Zeile) wird überall nach deren Regeln\n"
     "gelesen: \"\\\" trennt, Groß- und Kleinschreibung zählt nicht. Eine Datei\n"
     "mit Bytereihenfolgemarke wird als Unicode gelesen (UTF-8 oder UTF-16).\n"
     "Gemeldet werden: Leerzeichen, Komma oder Semikolon ohne Anführungs-\n"
     "zeichen, ein \"\\\" am Ende ohne Anführungszeichen, \"\" als Pfad, Pfade\n"
     "über 260 Zeichen (wie gesucht), eine leere erste Zeile, eine\n"
     "Bytereihenfolgemarke, Steuerzeichen und \" im Pfad, NUL in einer Zeile,\n"
     "config.pro-Zeilen (search_path ...) in der Liste, nicht gesetzte\n"
     "Variablen, fehlende Verzeichnisse und doppelte Zeilen (auch dasselbe\n"
     "Verzeichnis anders geschrieben: P:\\.\\lib nach P:\\lib). Mit --map\n"
     "wird rückwärts gelesen: eine Zeile, die mit dem ERSATZ beginnt, wird im\n"
     "Ordner PRÄFIX gesucht; so prüft der Dateiserver die Liste seiner Clients.\n"
     "Ist DATEI eine config.pro (jede Zeile eine Option), werden die Pfade\n"
     "ihrer search_path-Optionen geprüft und die Dateien ihrer\n"
     "search_path_file-Optionen als Listen.\n"
     "wegnetz-lst --check wegnetz.lst --map {map}\n"
     "wegnetz-lst --check config.pro --relative-to {work}\n",
     [](Options& o, const std::string& v) {
         // The mode, not the file name, is what checkCombination goes by to choose its rules.
         // Setting it before the value is checked does no harm, since an error from once() ends
         // the parsing.
         o.mode = Options::Mode::Check;
         return once(o.checkFile, v, "--check");
     }},
    {"relative-to", 0, "ORDNER", OptionScope::Check, "der Startordner für relative Zeilen",
     "Mit --check: der Startordner von Pro/ENGINEER, ab dem relative Zeilen\n"
     "gesucht werden (ohne die Option der aktuelle Ordner).\n"
     "wegnetz-lst --check wegnetz.lst --relative-to {work}\n",
     [](Options& o, const std::string& v) { return once(o.relativeTo, v, "--relative-to"); }},
    {"models", 0, nullptr, OptionScope::Check,
     "welches Modell aus welchem Verzeichnis geladen wird",
     "Mit --check: die Dateien jedes Verzeichnisses der Liste lesen und je\n"
     "Modell, das in mehr als einem steht, melden, aus welchem Verzeichnis\n"
     "Pro/ENGINEER es lädt (dem ersten der Liste, das es enthält; dort die\n"
     "höchste Version) und welche Kopien in späteren Zeilen es damit verdeckt.\n"
     "Ein Modell ist eine Datei NAME.TYP oder NAME.TYP.N (N die Version), TYP\n"
     "einer von prt, asm, drw, frm, sec, lay, mfg, dgm, mrk, rep, gph;\n"
     "Groß- und Kleinschreibung zählt nicht. Am Ende eine Zusammenfassung\n"
     "(mit -v oder im Terminal): Verzeichnisse, Modelle, verdeckte Modelle,\n"
     "Verzeichnisse ohne Modell.\n"
     "wegnetz-lst --check wegnetz.lst --models --map {map}\n",
     [](Options& o, const std::string&) {
         o.models = true;
         return std::string();
     }},
    {"model-types", 0, "TYPEN", OptionScope::Check, "diese Dateitypen als Modelle zählen",
     "Mit --check: wie --models, aber statt der üblichen Typen diese als\n"
     "Modelle zählen, mit Komma getrennt.\n"
     "wegnetz-lst --check wegnetz.lst --models --model-types prt,asm,drw,sym\n",
     [](Options& o, const std::string& v) -> std::string {
         // As in once(), text already in the field means that the option was given before; the
         // message is written out here because the value also has to be parsed.
         if (!o.modelTypes.empty()) return "die Option --model-types ist mehrfach angegeben";
         std::string error;
         // The parsed types are thrown away: the call is made for its error, so that a bad list of
         // types is reported as a wrong call. Options keeps the text itself.
         if (!ModelTypes::parse(v, error)) return error;
         o.modelTypes = v;
         // Naming the types asks for the model report by itself, so "--check x.lst --model-types
         // prt" needs no --models beside it.
         o.models = true;
         return {};
     }},
    {"verbose", 'v', nullptr, OptionScope::Both, "die Zusammenfassung immer zeigen",
     "Die Zusammenfassung immer zeigen, auch ohne Terminal, mit den Zeilen, um\n"
     "die sich die Zieldatei geändert hat (\"12 neu, 3 entfernt\").\n"
     "wegnetz-lst -v {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string&) {
         // Shares its field with --quiet, so the two do not conflict: of "-v -q" the later one,
         // -q, holds.
         o.talk = Options::Talk::Verbose;
         return std::string();
     }},
    {"quiet", 'q', nullptr, OptionScope::Both, "weder Fortschritt noch Zusammenfassung",
     "Weder Fortschritt noch Zusammenfassung, auch im Terminal.\n"
     "wegnetz-lst -q {lib} -o wegnetz.lst\n",
     [](Options& o, const std::string&) {
         o.talk = Options::Talk::Quiet;
         return std::string();
     }},
    {"help", 'h', nullptr, OptionScope::Info, "diese Hilfe",
     "Diese Hilfe (unter Windows auch /? und -?).\n"
     "wegnetz-lst --help\n",
     nullptr},
    {"version", 0, nullptr, OptionScope::Info, "die Version",
     "Die Version.\n"
     "wegnetz-lst --version\n",
     nullptr},
};

// Takes the name without its dashes. Entries with no function are passed over, which keeps
// parseArguments from calling a null one: "--help" and "--version" are answered before the main
// loop, and a form such as "--help=x" that gets this far is an unknown option.
const OptionSpec* findLong(const std::string& name) {
    for (const auto& r : kOptions)
        if (r.apply != nullptr && name == r.longName) return &r;
    return nullptr;
}

// The same for a single letter; options without a short name hold 0 there. "-hx" finds nothing, as
// the entry for help has no function.
const OptionSpec* findShort(char c) {
    for (const auto& r : kOptions)
        if (r.apply != nullptr && r.shortName == c) return &r;
    return nullptr;
}

// What the options say together, once all are read.
std::string checkCombination(const Options& o, const std::vector<const OptionSpec*>& given) {
    // Gives the first option of a scope in the order of the command line, or given.end(). Options
    // of scope Both match neither search below, which is how --map, --utf8, -v and -q pass with
    // and without --check.
    const auto givenOf = [&](OptionScope scope) {
        return std::find_if(given.begin(), given.end(),
                            [&](const OptionSpec* r) { return r->scope == scope; });
    };
    if (o.mode == Options::Mode::Check) {
        // --map and --relative-to say where the lines' folders are; the rest makes a list.
        if (!o.starts.empty() || givenOf(OptionScope::Generate) != given.end())
            return "--check prüft eine Datei und nimmt keine weiteren Verzeichnisse oder "
                   "Erstellungsoptionen";
        // Leaves before the demands for a START and a target, which make sense only when a list is
        // written.
        return {};
    }
    // --check itself has this scope but also sets the mode, so here only its companions can turn
    // up: "--relative-to X" alone is answered with "--relative-to gilt nur mit --check".
    if (const auto r = givenOf(OptionScope::Check); r != given.end())
        return std::string("--") + (*r)->longName + " gilt nur mit --check";
    // An empty START (a variable that was never set, in a crontab) would be taken as the
    // current folder and list whatever that is.
    for (const auto& s : o.starts)
        if (s.empty()) return "ein leeres Startverzeichnis (\"\") nennt kein Verzeichnis";
    // With --from-settings both tests let an empty field through, so the options can come back
    // without a START or a target; what is missing has to be taken from the settings afterwards.
    if (o.starts.empty() && !o.fromSettings)
        return "kein Startverzeichnis angegeben (oder --from-settings)";
    if (o.output.empty() && !o.fromSettings) return "keine Zieldatei angegeben (-o DATEI)";
    return {};
}

}  // namespace

// The view covers a constant array and stays valid for the whole run. It includes help and
// version, whose `apply` is null, so test that before calling it. The order is that of --help and
// of the manual page.
std::span<const OptionSpec> optionTable() { return kOptions; }

// `args` holds the words after the program's name. On an error the options hold what was applied
// up to that word, so they are not fit for a run, but `utf8` is already right for printing the
// message.
ParsedArguments parseArguments(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    Options& o = parsed.options;
    // Known before anything else, so that the help and a message about a wrong call come out
    // in the encoding asked for too.
    for (const auto& a : args) {
        // After "--" every word is a START, even a folder called "--utf8", so this scan and the
        // next must end there as the main loop does.
        if (a == "--") break;
        if (a == "--utf8") o.utf8 = true;
    }
    // A loop of its own before any option is applied, so that help comes even when another word of
    // the line is wrong. Of --help and --version the one that stands first is answered.
    for (const auto& a : args) {
        if (a == "--") break;
        // "/?" is what a Windows user types first: cmd's own tools answer it with their help.
        if (a == "--help" || a == "-h" || (kNativeStyle.windows && (a == "/?" || a == "-?"))) {
            o.mode = Options::Mode::Help;
            return parsed;
        }
        if (a == "--version") {
            o.mode = Options::Mode::Version;
            return parsed;
        }
    }

    // One entry per use, in the order of the line, added only after the option was applied;
    // checkCombination needs the scopes and, for its message, the names.
    std::vector<const OptionSpec*> given;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options and START folders may be mixed in any order. A lone "-" and an empty word are
        // shorter than two characters and count as folders; checkCombination refuses the empty one
        // when a list is to be made.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            o.starts.push_back(a);
            continue;
        }
        if (a == "--") {
            // Only the first "--" is swallowed; a second one is taken as a folder by the test
            // above.
            optionsEnded = true;
            continue;
        }
        const OptionSpec* rule = nullptr;
        std::string value;
        // Kept apart from `value`, because "--output=" does carry a value, an empty one. Without
        // the flag the next word would be taken in its place.
        bool hasValue = false;
        // The option as messages name it, cut down below to the name without its value:
        // "--quote=1" is reported as "--quote".
        std::string shown = a;
        if (a[1] == '-') {
            // The first "=" ends the name, later ones belong to the value. In "--map=/srv=P:" it
            // stands at 5, so the name is the 3 characters from 2, "map", and the value is
            // "/srv=P:". Without one, npos as the length takes the rest of the word.
            const auto eq = a.find('=');
            const std::string name = a.substr(2, eq == std::string::npos ? eq : eq - 2);
            // Names must match in full; a shortened "--out" is not completed to "--output".
            rule = findLong(name);
            shown = "--" + name;
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
                hasValue = true;
            }
        } else {
            // A short option may have its value attached: "-oliste.lst" gives the letter o and the
            // value "liste.lst".
            rule = findShort(a[1]);
            shown = a.substr(0, 2);
            if (a.size() > 2) {
                // Letters cannot be bundled: "-vq" is refused as a whole, and shown as typed,
                // instead of being read as -v with a value. An unknown letter falls through to the
                // test below, which names just the letter.
                if (rule != nullptr && !rule->takesValue()) {
                    parsed.error = "unbekannte Option: " + shownPath(a);
                    return parsed;
                }
                value = a.substr(2);
                hasValue = true;
            }
        }
        // Must come before the tests for a value, which read through the pointer.
        if (rule == nullptr) {
            parsed.error = "unbekannte Option: " + shownPath(shown);
            return parsed;
        }
        // The value is the next word, whatever it looks like, so an --exclude pattern may begin
        // with a dash.
        if (rule->takesValue() && !hasValue) {
            if (i + 1 >= args.size()) {
                parsed.error = "die Option " + shown + " verlangt einen Wert";
                return parsed;
            }
            // Moves the loop past the value, which would otherwise be read again as an option or a
            // START.
            value = args[++i];
        } else if (!rule->takesValue() && hasValue) {
            parsed.error = "die Option " + shown + " nimmt keinen Wert";
            return parsed;
        }
        // Options without a value get an empty string here and ignore it. What the function
        // returns becomes the error, and an empty text lets the loop go on.
        parsed.error = rule->apply(o, value);
        if (!parsed.ok()) return parsed;
        given.push_back(rule);
    }
    // Has to wait for the last word: in "--relative-to X --check x.lst" the first option becomes
    // valid only through the second.
    parsed.error = checkCombination(o, given);
    return parsed;
}

namespace {

// The paths of the help's examples, in the form of the system it runs on (and quoted for its
// shell: cmd knows no single quotes, and "P:\" would end in a quoted quote there).
struct ExamplePaths {
    // Stands for {lib}, the library folder to be searched.
    const char* lib;
    const char* map;
    // Stands for {sep}, between {lib} and a folder below it: "{lib}{sep}teile" becomes
    // "/srv/cad/teile" on Linux.
    const char* sep;
    // Stands for {work}, the start folder in the example of --relative-to.
    const char* work;
};

#ifdef _WIN32
constexpr ExamplePaths kExamples{"\\\\server\\cad", "\\\\server\\cad=P:", "\\", "C:\\Creo\\Arbeit"};
#else
constexpr ExamplePaths kExamples{"/srv/cad", "'/srv/cad=P:\\'", "/", "/home/cad/arbeit"};
#endif

// `what` must not be empty: it would be found at every place and the text would grow without end.
// The callers pass fixed placeholders.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement that contained the placeholder
    // could not be replaced over and over.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

// Puts the text together with the placeholders still in it: introduction, one entry per option,
// then the notes and exit codes. The paths are filled in once at the end.
std::string helpText() {
    std::string text = R"(Aufruf:
  wegnetz-lst [OPTIONEN] START... -o DATEI
  wegnetz-lst [OPTIONEN] --from-settings
  wegnetz-lst --check DATEI [--models]

Erstellt die Suchpfad-Liste (wegnetz.lst) für Pro/ENGINEER und Creo: jedes
Verzeichnis unter START, Ebene für Ebene, wie "2. Liste erstellen" im Fenster,
und schreibt sie nach DATEI (eine Zeile je Verzeichnis, CR LF, ANSI-Codepage).
Mehrere START werden nacheinander durchsucht und in eine Liste geschrieben, wie
mehrere Klicks im Fenster. Die Datei wird sicher ersetzt: bei einem Fehler wird
nichts geschrieben, und die alte Datei bleibt, wie sie war.

Optionen:
)";
    // Writes a heading indented by two and the details by six. The details carry their own line
    // breaks, so the indent has to be added line by line.
    const auto entry = [&text](const std::string& heading, std::string_view details) {
        text += "  " + heading + "\n";
        for (std::string_view rest = details; !rest.empty();) {
            // The length of the next line with its line break. For "Die Version.\n..." the break
            // is at 12, so 13 characters are taken. Without a break, npos gives way to size - 1
            // and the whole rest is taken; the loop's condition keeps size - 1 from wrapping
            // around at an empty rest.
            const auto end = std::min(rest.find('\n'), rest.size() - 1) + 1;
            text.append("      ").append(rest.substr(0, end));
            rest.remove_prefix(end);
        }
    };
    // Goes through the whole table, with no test for a function, so help and version are listed
    // too.
    for (const auto& r : kOptions) {
        std::string heading;
        if (r.shortName != 0) heading += std::string("-") + r.shortName + ", ";
        heading += std::string("--") + r.longName;
        if (r.takesValue()) heading += std::string(" ") + r.argument;
        entry(heading, r.details);
    }
    // "--" is handled by parseArguments itself and has no entry in the table, so it is added by
    // hand; manPageOptions does the same.
    entry("--", kEndOfOptionsDetails);
    text += R"(
MUSTER: * beliebig viele Zeichen, ? ein Zeichen, [abc] [a-z] [!a] ein Zeichen
aus der Menge; unter Windows ohne Unterschied der Groß- und Kleinschreibung.

Meldungen stehen auf der Fehlerausgabe, je eine Zeile mit Pfad und Grund;
jedes Verzeichnis, das nicht lesbar war oder während des Laufs verschwand,
wird genannt (die ersten 1.000, dann eine Zeile mit der Zahl der übrigen).
Fortschritt und Zusammenfassung erscheinen nur, wenn die Fehlerausgabe ein
Terminal ist; sonst bleibt alles still, solange nichts schiefgeht (keine Mail
von cron). Wurde die Zieldatei während des Laufs geändert (etwa von Hand
gespeichert), wird nichts geschrieben (Rückgabewert 1).

Rückgabewerte:
  0  geschrieben, und die Liste ist vollständig (bei --check: nichts zu
     melden)
  1  Fehler, nichts geschrieben
  2  falscher Aufruf
  3  die Liste hätte mehr als 32.767 Einträge (oder als --max-entries N),
     nichts geschrieben; kürzer mit --only-with oder --exclude
  4  --check hat etwas gefunden
  5  geschrieben, aber unvollständig: was in Verzeichnissen liegt, die nicht
     lesbar waren oder während des Laufs verschwanden, fehlt in der Liste
     (jedes dieser Verzeichnisse auf der Fehlerausgabe genannt)
Mit --dry-run derselbe Wert wie beim echten Lauf, aber nichts geschrieben.
)";
    return withExamplePaths(std::move(text));
}

// Also used for the manual page, whose examples therefore take the form of the system that the
// page is made on. None of the replacements contains a brace, so the order of the four calls does
// not matter. Other braces stay as they are, such as ${VAR} in the text of --check; a new
// placeholder needs a field in ExamplePaths and a line here.
std::string withExamplePaths(std::string text) {
    replaceAll(text, "{lib}", kExamples.lib);
    replaceAll(text, "{map}", kExamples.map);
    replaceAll(text, "{sep}", kExamples.sep);
    replaceAll(text, "{work}", kExamples.work);
    return text;
}

}  // namespace wegnetz::cli
