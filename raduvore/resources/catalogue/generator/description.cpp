/*
 * Reads a folder of text files into one Description. readRecords splits a file into records of
 * whitespace-separated tokens that remember their file and line, and a reader for each file checks
 * them and turns them into definitions. The readers share the Description and look up names that
 * earlier ones stored, so they must run in the order that readDescription gives. Parsing stops at
 * the first error with a DescriptionError, which names the file and, where a record or line is at
 * hand, the line.
 */
#include "description.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace catalogue_gen {

// This never returns, and callers depend on it: some functions with a result end in a call to it,
// and others use a pointer or iterator right after the check. The line is the one where the record
// began, even if the bad token stands on a continuation line.
void Record::fail(const std::string &message) const
{
    throw DescriptionError(file + ":" + std::to_string(line) + ": " + message);
}

// A record starts in the first column, and an indented line adds its tokens to the record before
// it. Everything from '#' on is dropped, and blank lines or pure comment lines do not end a
// record. No returned record has an empty token list, so tokens[0] can be read without a check.
std::vector<Record> readRecords(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw DescriptionError("cannot read " + path);
    std::vector<Record> records;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        const auto hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (tokens.empty())
            continue;
        // The line has at least one token here, so text[0] exists. The cast is needed because
        // isspace is undefined for negative char values.
        const bool continuation = std::isspace(static_cast<unsigned char>(text[0]));
        if (continuation) {
            if (records.empty())
                throw DescriptionError(path + ":" + std::to_string(lineNumber) + ": continuation without a record");
            records.back().tokens.insert(records.back().tokens.end(), tokens.begin(), tokens.end());
        } else {
            records.push_back(Record{path, lineNumber, tokens});
        }
    }
    return records;
}

namespace {

// Expands a numeric range such as PA0-3 into PA0, PA1, PA2 and PA3. An item comes back unchanged
// if it has no dash, starts or ends with its last dash, or has something other than digits after
// it, so names with ordinary dashes survive.
std::vector<std::string> expandItem(const std::string &item)
{
    const auto dash = item.rfind('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == item.size())
        return {item};
    const std::string left = item.substr(0, dash);
    const std::string right = item.substr(dash + 1);
    if (!std::all_of(right.begin(), right.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return {item};
    // Walks back over the digits before the dash to part the prefix from the start number. PA10-12
    // splits into PA and 10, while TX-3 has no start number and is an error.
    std::size_t digits = left.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(left[digits - 1])))
        --digits;
    if (digits == left.size())
        throw DescriptionError("range without a start number: " + item);
    const std::string prefix = left.substr(0, digits);
    const std::string startText = left.substr(digits);
    const int first = std::stoi(startText);
    const int last = std::stoi(right);
    std::vector<std::string> names;
    const int step = first <= last ? 1 : -1;
    // The range may run downward: PA3-0 gives PA3, PA2, PA1, PA0. The test sits at the end so that
    // the last number is included in both directions, and equal bounds give one name.
    for (int n = first;; n += step) {
        std::string number = std::to_string(n);
        // Keeps the width of the start number, so D08-10 becomes D08, D09, D10.
        if (number.size() < startText.size())
            number.insert(0, startText.size() - number.size(), '0');
        names.push_back(prefix + number);
        if (n == last)
            break;
    }
    return names;
}

// Keyed fields: each key of the given set collects the tokens up to the next key.
std::map<std::string, std::vector<std::string>> keyedLists(const Record &r, std::size_t from,
                                                           const std::set<std::string> &keys)
{
    // The tokens "kind K signals A B" give kind the list K and signals the list A, B. A word from
    // the key set always starts a new list, so it cannot be used as a value in the same record.
    std::map<std::string, std::vector<std::string>> out;
    std::string key;
    for (std::size_t i = from; i < r.tokens.size(); ++i) {
        const std::string &t = r.tokens[i];
        if (keys.count(t)) {
            if (out.count(t))
                r.fail("repeated key " + t);
            key = t;
            // Creates the list even if no value follows, so that callers can tell a key without
            // values from a missing one and a repeat is noticed.
            out[key];
        } else if (key.empty()) {
            r.fail("unexpected " + t);
        } else {
            out[key].push_back(t);
        }
    }
    return out;
}

// The whole token must be a number. stod stops at the first character it cannot use, so 12x would
// pass as 12 without the comparison of lengths. The catch covers both text that is no number and
// values out of range.
double number(const Record &r, const std::string &text)
{
    try {
        std::size_t used = 0;
        const double v = std::stod(text, &used);
        if (used != text.size())
            r.fail("not a number: " + text);
        return v;
    } catch (const std::logic_error &) {
        r.fail("not a number: " + text);
    }
}

// The count includes the record's own keyword, so need(r, 2) asks for one field after it.
void need(const Record &r, std::size_t count)
{
    if (r.tokens.size() < count)
        r.fail("too few fields in " + r.tokens[0]);
}

// The first field is the type, and D, A and S become 0, 1 and 2, the numbers that the builder
// casts to the message enum.
SignalDef parseSignal(const Record &r, const std::string &name, const std::vector<std::string> &fields)
{
    SignalDef s;
    s.name = name;
    if (fields.empty())
        r.fail("signal " + name + " without a type");
    if (fields[0] == "D")
        s.type = 0;
    else if (fields[0] == "A")
        s.type = 1;
    else if (fields[0] == "S")
        s.type = 2;
    else
        r.fail("unknown signal type " + fields[0]);
    // The flags may come in any order. A word that is neither off nor req is taken as the default
    // state, but only for type D and only once; a further one is an error.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i] == "off")
            s.enabledByDefault = false;
        else if (fields[i] == "req")
            s.alwaysEnabled = true;
        else if (s.type == 0 && s.defaultState.empty())
            s.defaultState = fields[i];
        else
            r.fail("unknown signal flag " + fields[i]);
    }
    return s;
}

// A kind holds the clock source and register that several modules share. It must stand above the
// modules that use it, because the name is resolved as soon as a module is read.
void readModules(Description &d, const std::string &path)
{
    struct Kind
    {
        std::string clock, reg;
    };
    std::map<std::string, Kind> kinds;
    for (const Record &r : readRecords(path)) {
        need(r, 2);
        const auto fields =
            keyedLists(r, 2, {"kind", "clock", "register", "short", "bit", "enable", "startup", "signals"});
        // Gives the first value of a key, or an empty string if the key is missing or has no
        // value, so the two cases look the same to the code below.
        auto field = [&](const char *key) {
            const auto it = fields.find(key);
            return it == fields.end() || it->second.empty() ? std::string() : it->second.front();
        };
        if (r.tokens[0] == "kind") {
            kinds[r.tokens[1]] = Kind{field("clock"), field("register")};
        } else if (r.tokens[0] == "module") {
            ModuleDef m;
            m.name = r.tokens[1];
            const auto kind = kinds.find(field("kind"));
            if (kind == kinds.end())
                r.fail("unknown kind " + field("kind"));
            m.clockSource = kind->second.clock;
            m.registerName = kind->second.reg;
            m.shortName = field("short");
            // Omitted keys have defaults: the bit is named like the module, the module has an
            // enable unless the value is "no", and it is off at startup unless the value is "yes".
            m.bitName = field("bit").empty() ? m.name : field("bit");
            m.hasEnable = field("enable") != "no";
            m.enabledAtStartup = field("startup") == "yes";
            const auto signals = fields.find("signals");
            if (signals != fields.end()) {
                for (const std::string &spec : signals->second) {
                    std::vector<std::string> parts;
                    std::string part;
                    std::istringstream split(spec);
                    // A signal entry is a list of names followed by fields after colons.
                    // TX,RX:D:off defines two signals, both of type D with the flag off.
                    while (std::getline(split, part, ':'))
                        parts.push_back(part);
                    for (const std::string &name : expandList(parts[0]))
                        m.signals.push_back(parseSignal(r, name, {parts.begin() + 1, parts.end()}));
                }
            }
            if (d.findModule(m.name))
                r.fail("module " + m.name + " defined twice");
            d.modules.push_back(m);
        } else {
            r.fail("unknown record " + r.tokens[0]);
        }
    }
}

// Pairs signals and pins by position, so TX,RX=PA0-1 puts TX on PA0 and RX on PA1. Both sides
// expand separately and must come out equally long.
Assignments parseAssignments(const Record &r, std::size_t from)
{
    Assignments out;
    for (std::size_t i = from; i < r.tokens.size(); ++i) {
        const std::string &t = r.tokens[i];
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            r.fail("expected SIGNALS=PINS, got " + t);
        const auto signals = expandList(t.substr(0, eq));
        const auto pins = expandList(t.substr(eq + 1));
        if (signals.size() != pins.size())
            r.fail("signals and pins differ in number in " + t);
        for (std::size_t k = 0; k < signals.size(); ++k)
            out.emplace_back(signals[k], pins[k]);
    }
    return out;
}

// Lines with "common" add up and apply to all locations of the module, while a "loc" line gives
// the full list for one value and may not be repeated.
void readFunctions(Description &d, const std::string &path)
{
    for (const Record &r : readRecords(path)) {
        need(r, 2);
        const ModuleDef *m = d.findModule(r.tokens[1]);
        if (!m)
            r.fail("unknown module " + r.tokens[1]);
        FunctionTable &table = d.functions[m->name];
        Assignments assigned;
        if (r.tokens[0] == "common") {
            assigned = parseAssignments(r, 2);
            table.common.insert(table.common.end(), assigned.begin(), assigned.end());
        } else if (r.tokens[0] == "loc") {
            need(r, 3);
            const int value = static_cast<int>(number(r, r.tokens[2]));
            if (table.locations.count(value))
                r.fail("location " + r.tokens[2] + " of " + m->name + " given twice");
            assigned = parseAssignments(r, 3);
            table.locations[value] = assigned;
        } else {
            r.fail("unknown record " + r.tokens[0]);
        }
        // Checks only the assignments of this record, since earlier ones went through the same
        // test.
        for (const auto &a : assigned) {
            const bool known = std::any_of(m->signals.begin(), m->signals.end(),
                                           [&](const SignalDef &s) { return s.name == a.first; });
            if (!known)
                r.fail("module " + m->name + " has no signal " + a.first);
        }
    }
    // A module never puts two of its signals on one pin at one location.
    for (const auto &[module, table] : d.functions) {
        // This waits until all records are read, because a common line may come after the
        // locations it is combined with. The common part is checked together with each location,
        // so a clash between the two is found as well.
        for (const auto &[value, assigned] : table.locations) {
            std::set<std::string> signals, pins;
            Assignments all = table.common;
            all.insert(all.end(), assigned.begin(), assigned.end());
            for (const auto &a : all) {
                if (!signals.insert(a.first).second || !pins.insert(a.second).second)
                    throw DescriptionError(path + ": location " + std::to_string(value) + " of " + module +
                                           " repeats " + a.first + " or " + a.second);
            }
        }
    }
}

// Handles two sorts of records: a pinout lists the tokens of a package's pins in order, and the
// others describe its geometry. The two are linked only by name, so either may come first.
void readPackages(Description &d, const std::string &path)
{
    for (const Record &r : readRecords(path)) {
        need(r, 2);
        const std::string &what = r.tokens[0];
        if (what == "pinout") {
            std::vector<std::string> tokens;
            for (std::size_t i = 2; i < r.tokens.size(); ++i) {
                // Conditional and supply tokens stay whole; port-pin ranges expand.
                const std::string &t = r.tokens[i];
                // A plain PA0-3 becomes four tokens here, and each takes a pin number of its own
                // later on.
                if (t.find('?') != std::string::npos || t.find(':') != std::string::npos)
                    tokens.push_back(t);
                else
                    for (const std::string &pin : expandList(t))
                        tokens.push_back(pin);
            }
            if (d.pinouts.count(r.tokens[1]))
                r.fail("pinout " + r.tokens[1] + " given twice");
            d.pinouts[r.tokens[1]] = tokens;
            continue;
        }
        PackageDef p;
        if (what == "qfn")
            p.kind = PackageKind::Qfn;
        else if (what == "lqfp")
            p.kind = PackageKind::Lqfp;
        else if (what == "bga")
            p.kind = PackageKind::Bga;
        else
            r.fail("unknown record " + what);
        p.recordName = r.tokens[1];
        // The part after a '/' tells records of the same package name apart: X/a is found under
        // X/a but is written out as X. Without a slash, find returns npos and the whole text is
        // kept.
        p.name = p.recordName.substr(0, p.recordName.find('/'));
        const auto fields =
            keyedLists(r, 2, {"body", "side", "grid", "pitch", "pad", "lead", "ball", "centre", "omit"});
        // Fetches exactly the given number of values; a missing key fails like a wrong count, so
        // the indexing below is within bounds.
        auto values = [&](const char *key, std::size_t count) {
            const auto it = fields.find(key);
            if (it == fields.end() || it->second.size() != count)
                r.fail(std::string("expected ") + std::to_string(count) + " value(s) after " + key);
            std::vector<double> out;
            for (const std::string &t : it->second)
                out.push_back(number(r, t));
            return out;
        };
        p.body = values("body", 1)[0];
        p.pitch = values("pitch", 1)[0];
        // A ball grid has count rows and columns, and one ball size serves as length and width.
        // The other kinds have count pins on each of four sides and give length before width.
        if (p.kind == PackageKind::Bga) {
            p.count = static_cast<int>(values("grid", 1)[0]);
            p.padLength = p.padWidth = values("ball", 1)[0];
            if (fields.count("omit"))
                p.omitted = fields.at("omit");
        } else {
            p.count = static_cast<int>(values("side", 1)[0]);
            const auto pad = values(p.kind == PackageKind::Qfn ? "pad" : "lead", 2);
            p.padLength = pad[0];
            p.padWidth = pad[1];
            if (p.kind == PackageKind::Qfn)
                p.centre = values("centre", 1)[0];
        }
        // Uniqueness applies to the full record name, so several records may share a package name.
        if (d.findPackage(p.recordName))
            r.fail("package " + p.recordName + " given twice");
        d.packages.push_back(p);
    }
}

// Records refer only to what stands above them: a variant to earlier variants of its series, a
// part to its variant. Moving lines in this file can therefore turn valid input into an error.
void readSeries(Description &d, const std::string &path)
{
    for (const Record &r : readRecords(path)) {
        const std::string &what = r.tokens[0];
        if (what == "pintype") {
            need(r, 5);
            PinTypeRule rule;
            rule.type = r.tokens[1];
            rule.module = r.tokens[2];
            // The set is chosen before the keyword is checked, but the check throws before
            // anything is inserted, so an unknown word adds no names.
            std::set<std::string> &names = r.tokens[3] == "signals" ? rule.signals : rule.pins;
            if (r.tokens[3] != "signals" && r.tokens[3] != "pins")
                r.fail("expected signals or pins");
            for (std::size_t i = 4; i < r.tokens.size(); ++i)
                for (const std::string &n : expandList(r.tokens[i]))
                    names.insert(n);
            d.pinTypes.push_back(rule);
        } else if (what == "variant") {
            need(r, 4);
            const std::string key = r.tokens[1] + "/" + r.tokens[2];
            std::vector<ModuleUse> uses;
            // Words are applied from left to right. With an earlier variant A, the words "A -X ~Y"
            // copy the modules of A, drop X and add Y as bare. A drop must follow the word that
            // brought the module in, and an earlier variant takes precedence over a module of the
            // same name.
            for (std::size_t i = 3; i < r.tokens.size(); ++i) {
                const std::string &t = r.tokens[i];
                const auto earlier = d.variants.find(r.tokens[1] + "/" + t);
                if (earlier != d.variants.end()) {
                    uses.insert(uses.end(), earlier->second.begin(), earlier->second.end());
                } else if (t[0] == '-') {
                    const auto it = std::find_if(uses.begin(), uses.end(),
                                                 [&](const ModuleUse &u) { return u.name == t.substr(1); });
                    if (it == uses.end())
                        r.fail("nothing to drop: " + t);
                    uses.erase(it);
                } else {
                    ModuleUse use{t[0] == '~' ? t.substr(1) : t, t[0] == '~'};
                    if (!d.findModule(use.name))
                        r.fail("unknown module " + use.name);
                    if (std::any_of(uses.begin(), uses.end(), [&](const ModuleUse &u) { return u.name == use.name; }))
                        r.fail("module " + use.name + " named twice");
                    uses.push_back(use);
                }
            }
            d.variants[key] = uses;
        } else if (what == "without") {
            // Every module before "in" is taken away from every package after it. The rule is
            // stored by package alone, so it holds for parts of all series.
            const auto in = std::find(r.tokens.begin(), r.tokens.end(), "in");
            if (in == r.tokens.begin() + 1 || in == r.tokens.end() || in + 1 == r.tokens.end())
                r.fail("expected without MODULE... in PACKAGE...");
            for (auto module = r.tokens.begin() + 1; module != in; ++module) {
                if (!d.findModule(*module))
                    r.fail("unknown module " + *module);
                for (auto package = in + 1; package != r.tokens.end(); ++package)
                    d.without[*package].insert(*module);
            }
        } else if (what == "offer") {
            // "offer S M N at 0 1" limits both M and N in series S to locations 0 and 1. A later
            // offer for the same pair replaces the set instead of adding to it.
            const auto at = std::find(r.tokens.begin(), r.tokens.end(), "at");
            if (at == r.tokens.end() || at + 1 == r.tokens.end())
                r.fail("expected at VALUE...");
            std::set<int> values;
            for (auto it = at + 1; it != r.tokens.end(); ++it)
                values.insert(static_cast<int>(number(r, *it)));
            for (auto it = r.tokens.begin() + 2; it != at; ++it) {
                if (!d.findModule(*it))
                    r.fail("unknown module " + *it);
                d.offers[r.tokens[1] + "/" + *it] = values;
            }
        } else if (what == "part") {
            // Six tokens mean at least one flash size, and each size becomes a part of its own.
            // The row keeps its record so that errors found while building can still name this
            // line.
            need(r, 6);
            PartRow row;
            row.origin = r;
            row.series = r.tokens[1];
            row.number = r.tokens[2];
            row.package = r.tokens[3];
            row.variant = r.tokens[4];
            row.flashSizes.assign(r.tokens.begin() + 5, r.tokens.end());
            // PartBuilder looks the variant up with at() and relies on this check.
            if (!d.variants.count(row.series + "/" + row.variant))
                r.fail("unknown variant " + row.variant);
            d.parts.push_back(row);
        } else {
            r.fail("unknown record " + what);
        }
    }
}

// Package names here are full record names, including any part after a '/'. Checking them now lets
// the builder use the lookup result directly, while series names are matched against the parts
// only when the catalogue is built.
void readFiles(Description &d, const std::string &path)
{
    for (const Record &r : readRecords(path)) {
        if (r.tokens[0] != "file")
            r.fail("unknown record " + r.tokens[0]);
        need(r, 2);
        FileDef f;
        f.name = r.tokens[1];
        const auto fields = keyedLists(r, 2, {"series", "packages"});
        if (!fields.count("series") || !fields.count("packages"))
            r.fail("a file needs series and packages");
        f.series = fields.at("series");
        f.packages = fields.at("packages");
        for (const std::string &p : f.packages)
            if (!d.findPackage(p))
                r.fail("unknown package " + p);
        d.files.push_back(f);
    }
}

} // namespace

// Splits at commas and expands each item in place, so TX,D0-2 gives TX, D0, D1, D2. Order matters
// to callers that pair lists by position. An empty text gives an empty list.
std::vector<std::string> expandList(const std::string &text)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream items(text);
    while (std::getline(items, item, ',')) {
        const auto names = expandItem(item);
        out.insert(out.end(), names.begin(), names.end());
    }
    return out;
}

// The pointer leads into the modules list and holds only until that list changes, so do not keep
// it while modules are being added. An unknown name gives null.
const ModuleDef *Description::findModule(const std::string &name) const
{
    for (const ModuleDef &m : modules)
        if (m.name == name)
            return &m;
    return nullptr;
}

// Compares the full record name, not the shorter package name, so X does not find a record called
// X/a.
const PackageDef *Description::findPackage(const std::string &recordName) const
{
    for (const PackageDef &p : packages)
        if (p.recordName == recordName)
            return &p;
    return nullptr;
}

// Functions and series need the modules, and files need the packages. A missing text file is an
// error, as readRecords throws when it cannot open one.
Description readDescription(const std::string &folder)
{
    Description d;
    readModules(d, folder + "/modules.txt");
    readFunctions(d, folder + "/functions.txt");
    readPackages(d, folder + "/packages.txt");
    readSeries(d, folder + "/series.txt");
    readFiles(d, folder + "/files.txt");
    return d;
}

} // namespace catalogue_gen
