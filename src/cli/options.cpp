#include "cli/options.h"

#include <functional>

#include "cli/message_text.h"

namespace wegnetz::cli {

namespace {

// One option: its names, whether it takes a value, and what it does with it.
struct OptionRule {
    const char* longName;
    char shortName;
    bool takesValue;
    std::function<std::string(Options&, const std::string&)> apply;
};

std::string once(std::string& field, const std::string& value, const char* name) {
    if (!field.empty()) return std::string("die Option ") + name + " ist mehrfach angegeben";
    if (value.empty())
        return std::string("die Option ") + name + " verlangt einen nicht leeren Wert";
    field = value;
    return {};
}

std::string pattern(std::vector<std::string>& into, const std::string& value, const char* name) {
    if (value.empty()) return std::string("die Option ") + name + " verlangt ein Muster";
    into.push_back(value);
    return {};
}

// --max-entries N: a whole number of entries, 1 to the limit.
std::string entryBound(Options& o, const std::string& value) {
    std::size_t n = 0;
    bool digits = !value.empty() && value.size() <= 8;
    for (const char c : value) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!digits || n < 1 || n > kMaxEntriesLimit)
        return "--max-entries verlangt eine Zahl von 1 bis 10.000.000, nicht „" + value + "“";
    o.maxEntries = n;
    return {};
}

const std::vector<OptionRule>& rules() {
    static const std::vector<OptionRule> all = {
        {"output", 'o', true,
         [](Options& o, const std::string& v) { return once(o.output, v, "-o"); }},
        {"base", 0, true,
         [](Options& o, const std::string& v) { return once(o.base, v, "--base"); }},
        {"check", 0, true,
         [](Options& o, const std::string& v) {
             o.mode = Options::Mode::Check;
             return once(o.checkFile, v, "--check");
         }},
        {"relative-to", 0, true,
         [](Options& o, const std::string& v) { return once(o.relativeTo, v, "--relative-to"); }},
        {"max-entries", 0, true, entryBound},
        {"exclude", 0, true,
         [](Options& o, const std::string& v) { return pattern(o.excludes, v, "--exclude"); }},
        {"only-with", 0, true,
         [](Options& o, const std::string& v) { return pattern(o.onlyWith, v, "--only-with"); }},
        {"map", 0, true,
         [](Options& o, const std::string& v) -> std::string {
             PathMapping m;
             if (!parseMapping(v, m))
                 return "--map verlangt PRÄFIX=ERSATZ mit einem nicht leeren Präfix, nicht „" +
                        shownPath(v) + "“";
             o.mappings.push_back(std::move(m));
             return {};
         }},
        {"dedupe", 0, false,
         [](Options& o, const std::string&) {
             o.dedupe = true;
             return std::string();
         }},
        {"quote", 0, false,
         [](Options& o, const std::string&) {
             o.quote = true;
             return std::string();
         }},
        {"allow-empty", 0, false,
         [](Options& o, const std::string&) {
             o.allowEmpty = true;
             return std::string();
         }},
        {"from-settings", 0, false,
         [](Options& o, const std::string&) {
             o.fromSettings = true;
             return std::string();
         }},
        {"quiet", 'q', false,
         [](Options& o, const std::string&) {
             o.talk = Options::Talk::Quiet;
             return std::string();
         }},
        {"verbose", 'v', false,
         [](Options& o, const std::string&) {
             o.talk = Options::Talk::Verbose;
             return std::string();
         }},
    };
    return all;
}

const OptionRule* findLong(const std::string& name) {
    for (const auto& r : rules())
        if (name == r.longName) return &r;
    return nullptr;
}

const OptionRule* findShort(char c) {
    for (const auto& r : rules())
        if (r.shortName == c) return &r;
    return nullptr;
}

// What the options say together, once all are read.
std::string checkCombination(const Options& o) {
    if (o.mode == Options::Mode::Check) {
        // --map and --relative-to say where the lines' folders are; the rest makes a list.
        if (!o.starts.empty() || !o.output.empty() || !o.base.empty() || o.dedupe || o.quote ||
            o.fromSettings || o.allowEmpty || !o.excludes.empty() || !o.onlyWith.empty() ||
            o.maxEntries != EntryList::kMaxEntries)
            return "--check prüft eine Datei und nimmt keine weiteren Verzeichnisse oder "
                   "Erstellungsoptionen";
        return {};
    }
    if (!o.relativeTo.empty()) return "--relative-to gilt nur mit --check";
    // An empty START (a variable that was never set, in a crontab) would be taken as the
    // current folder and list whatever that is.
    for (const auto& s : o.starts)
        if (s.empty()) return "ein leeres Startverzeichnis (\"\") nennt kein Verzeichnis";
    if (o.starts.empty() && !o.fromSettings)
        return "kein Startverzeichnis angegeben (oder --from-settings)";
    if (o.output.empty() && !o.fromSettings) return "keine Zieldatei angegeben (-o DATEI)";
    return {};
}

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    Options& o = parsed.options;
    for (const auto& a : args) {
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            o.mode = Options::Mode::Help;
            return parsed;
        }
        if (a == "--version") {
            o.mode = Options::Mode::Version;
            return parsed;
        }
    }

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            o.starts.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule* rule = nullptr;
        std::string value;
        bool hasValue = false;
        std::string shown = a;
        if (a[1] == '-') {
            const auto eq = a.find('=');
            const std::string name = a.substr(2, eq == std::string::npos ? eq : eq - 2);
            rule = findLong(name);
            shown = "--" + name;
            if (eq != std::string::npos) {
                value = a.substr(eq + 1);
                hasValue = true;
            }
        } else {
            rule = findShort(a[1]);
            shown = a.substr(0, 2);
            if (a.size() > 2) {
                if (rule != nullptr && !rule->takesValue) {
                    parsed.error = "unbekannte Option: " + shownPath(a);
                    return parsed;
                }
                value = a.substr(2);
                hasValue = true;
            }
        }
        if (rule == nullptr) {
            parsed.error = "unbekannte Option: " + shownPath(shown);
            return parsed;
        }
        if (rule->takesValue && !hasValue) {
            if (i + 1 >= args.size()) {
                parsed.error = "die Option " + shown + " verlangt einen Wert";
                return parsed;
            }
            value = args[++i];
        } else if (!rule->takesValue && hasValue) {
            parsed.error = "die Option " + shown + " nimmt keinen Wert";
            return parsed;
        }
        parsed.error = rule->apply(o, value);
        if (!parsed.ok()) return parsed;
    }
    parsed.error = checkCombination(o);
    return parsed;
}

namespace {

// The paths of the help's examples, in the form of the system it runs on (and quoted for its
// shell: cmd knows no single quotes, and "P:\" would end in a quoted quote there).
struct ExamplePaths {
    const char* lib;
    const char* map;
    const char* sep;
    const char* work;
};

#ifdef _WIN32
constexpr ExamplePaths kExamples{"\\\\server\\cad", "\\\\server\\cad=P:", "\\", "C:\\Creo\\Arbeit"};
#else
constexpr ExamplePaths kExamples{"/srv/cad", "'/srv/cad=P:\\'", "/", "/home/cad/arbeit"};
#endif

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::string helpText() {
    std::string text = R"(Aufruf:
  wegnetz-lst [OPTIONEN] START... -o DATEI
  wegnetz-lst [OPTIONEN] --from-settings
  wegnetz-lst --check DATEI

Erstellt die Suchpfad-Liste (wegnetz.lst) für Pro/ENGINEER und Creo: jedes
Verzeichnis unter START, Ebene für Ebene, wie "2. Liste erstellen" im Fenster,
und schreibt sie nach DATEI (eine Zeile je Verzeichnis, CR LF, ANSI-Codepage).
Mehrere START werden nacheinander durchsucht und in eine Liste geschrieben, wie
mehrere Klicks im Fenster. Die Datei wird sicher ersetzt: bei einem Fehler wird
nichts geschrieben, und die alte Datei bleibt, wie sie war.

Optionen:
  -o, --output DATEI
      Die Zieldatei.
      wegnetz-lst {lib} -o wegnetz.lst
  --base DATEI
      Zuerst diese Liste lesen; ihre Zeilen kommen zuerst und werden mit
      durchsucht (mapkey-Zeilen und eigene Einträge bleiben erhalten). Ihre
      Zeilen enden wie im Fenster mit CR LF; eine Datei ganz ohne CR (etwa aus
      einem Unix-Editor) wird an LF geteilt, -v sagt es.
      wegnetz-lst --base basis.lst {lib} -o wegnetz.lst
  --dedupe
      Doppelte Einträge entfernen, wie "doppelte löschen" (leere Zeilen und
      mapkey-Zeilen dürfen mehrfach stehen).
      wegnetz-lst --dedupe {lib}{sep}teile {lib}{sep}normteile -o wegnetz.lst
  --exclude MUSTER
      Verzeichnisse dieses Namens samt allem darunter weglassen; ein Muster mit
      Trennzeichen gilt für den ganzen Pfad (mehrfach möglich).
      wegnetz-lst --exclude alt --exclude "*_backup" {lib} -o wegnetz.lst
  --only-with MUSTER
      Nur Verzeichnisse schreiben, die mindestens eine passende Datei enthalten;
      die übrigen werden trotzdem durchsucht (mehrfach möglich; die Grenze von
      32.767 gilt für die geschriebenen Zeilen).
      wegnetz-lst --only-with "*.prt*" --only-with "*.asm*" {lib} -o wegnetz.lst
  --map PRÄFIX=ERSATZ
      Den Anfang jedes geschriebenen Pfades ersetzen und den Rest mit dem
      Trennzeichen des Ersatzes schreiben (mehrfach möglich; der längste
      passende Präfix gilt).
      wegnetz-lst --map {map} {lib} -o wegnetz.lst
  --quote
      Pfade mit Leerzeichen, Komma oder Semikolon in Anführungszeichen setzen.
      wegnetz-lst --quote {lib} -o wegnetz.lst
  --allow-empty
      Auch schreiben, wenn ein START kein einziges Unterverzeichnis hat (so
      sieht eine Freigabe aus, die nicht eingehängt ist) oder keines, das
      --exclude nicht auslässt, wenn --only-with kein durchsuchtes
      Verzeichnis übrig lässt oder wenn die Liste leer ist und die Zieldatei
      Zeilen hat. Ohne diese Option wird dann nichts geschrieben
      (Rückgabewert 1), auch wenn --base Zeilen beisteuert.
      wegnetz-lst --allow-empty --only-with "*.prt*" {lib} -o wegnetz.lst
  --from-settings
      Startverzeichnis (Dir1.Path) und Zieldatei (lbl_file.Caption) aus den
      gespeicherten Einstellungen des Fensters nehmen; START und -o auf der
      Befehlszeile gehen vor.
      wegnetz-lst --from-settings --dedupe
  --max-entries N
      Höchstens N Einträge schreiben, 1 bis 10.000.000 (ohne die Option 32.767,
      die Grenze des Fensters). Eine längere Liste liest Pro/ENGINEER, das
      Fenster öffnet sie aber nicht.
      wegnetz-lst --max-entries 300000 {lib} -o wegnetz.lst
  --check DATEI
      Eine Liste so lesen, wie Pro/ENGINEER sie liest, und je Zeile auf der
      Standardausgabe melden, was es falsch liest oder unnötig kostet.
      Pro/ENGINEER liest einen Pfad je Zeile (Zeilenende CR LF, LF oder CR;
      Leerzeichen am Zeilenende zählen nicht, außer nach einem "\" am Ende).
      Nur "!" als erstes Zeichen macht eine Zeile zum Kommentar, ein
      Leerzeichen davor nicht. %VAR%, ${VAR} und $VAR kommen aus der Umgebung;
      relative Pfade gelten ab dem Startordner. Eine Liste für Windows-Clients
      (Laufwerk, Server oder "\" in einer Zeile) wird überall nach deren Regeln
      gelesen: "\" trennt, Groß- und Kleinschreibung zählt nicht. Eine Datei
      mit Bytereihenfolgemarke wird als Unicode gelesen (UTF-8 oder UTF-16).
      Gemeldet werden: Leerzeichen, Komma oder Semikolon ohne Anführungs-
      zeichen, ein "\" am Ende ohne Anführungszeichen, "" als Pfad, Pfade
      über 260 Zeichen (wie gesucht), eine leere erste Zeile, eine
      Bytereihenfolgemarke, Steuerzeichen und " im Pfad, NUL in einer Zeile,
      config.pro-Zeilen (search_path ...) in der Liste, nicht gesetzte
      Variablen, fehlende Verzeichnisse und doppelte Zeilen (auch dasselbe
      Verzeichnis anders geschrieben: P:\.\lib nach P:\lib). Mit --map
      wird rückwärts gelesen: eine Zeile, die mit dem ERSATZ beginnt, wird im
      Ordner PRÄFIX gesucht; so prüft der Dateiserver die Liste seiner Clients.
      Ist DATEI eine config.pro (jede Zeile eine Option), werden die Pfade
      ihrer search_path-Optionen geprüft und die Dateien ihrer
      search_path_file-Optionen als Listen.
      wegnetz-lst --check wegnetz.lst --map {map}
      wegnetz-lst --check config.pro --relative-to {work}
  --relative-to ORDNER
      Mit --check: der Startordner von Pro/ENGINEER, ab dem relative Zeilen
      gesucht werden (ohne die Option der aktuelle Ordner).
      wegnetz-lst --check wegnetz.lst --relative-to {work}
  -v, --verbose
      Die Zusammenfassung immer zeigen, auch ohne Terminal.
      wegnetz-lst -v {lib} -o wegnetz.lst
  -q, --quiet
      Weder Fortschritt noch Zusammenfassung, auch im Terminal.
      wegnetz-lst -q {lib} -o wegnetz.lst
  -h, --help
      Diese Hilfe.
      wegnetz-lst --help
  --version
      Die Version.
      wegnetz-lst --version
  --
      Ende der Optionen: ein START darf danach mit "-" beginnen.
      wegnetz-lst -o wegnetz.lst -- -archiv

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
)";
    replaceAll(text, "{lib}", kExamples.lib);
    replaceAll(text, "{map}", kExamples.map);
    replaceAll(text, "{sep}", kExamples.sep);
    replaceAll(text, "{work}", kExamples.work);
    return text;
}

}  // namespace wegnetz::cli
