#pragma once

// The catalogue description as read from the text files of the catalogue folder.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace catalogue_gen {

// A description error, with the file and line it comes from.
class DescriptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One record of a description file: a keyword and its tokens, continuation lines joined.
struct Record
{
    std::string file;
    int line = 0;
    std::vector<std::string> tokens;

    [[noreturn]] void fail(const std::string &message) const;
};

std::vector<Record> readRecords(const std::string &path);

// "PA0-6" gives PA0 .. PA6, "A00-27" A00 .. A27, "PC3-1" PC3, PC2, PC1; commas separate items.
std::vector<std::string> expandList(const std::string &text);

struct SignalDef
{
    std::string name;
    int type = 0; // DIGITAL, ANALOG, SPECIAL as in the schema
    bool enabledByDefault = true;
    bool alwaysEnabled = false;
    std::string defaultState;
};

struct ModuleDef
{
    std::string name;
    std::string shortName;
    std::string clockSource;  // empty: no clock and no clock-enable bit
    std::string registerName; // HFPERCLKEN0 ...
    std::string bitName;
    bool hasEnable = true;
    bool enabledAtStartup = false;
    std::vector<SignalDef> signals;
};

// Signal name -> pin token (a port pin "PA0" or a role "@VBUS").
using Assignments = std::vector<std::pair<std::string, std::string>>;

struct FunctionTable
{
    Assignments common;                   // listed at every location
    std::map<int, Assignments> locations; // by location value
};

enum class PackageKind { Qfn, Lqfp, Bga };

struct PackageDef
{
    std::string recordName; // "BGA120/ferrow"
    std::string name;       // "BGA120"
    PackageKind kind = PackageKind::Lqfp;
    double body = 0;
    int count = 0; // pins per side, or balls per grid row
    double pitch = 0;
    double padLength = 0; // lead or pad length, or ball size
    double padWidth = 0;
    double centre = 0;
    std::vector<std::string> omitted;
    int firstNumber() const { return kind == PackageKind::Lqfp ? 1 : 0; }
};

struct PinTypeRule
{
    std::string type;
    std::string module; // "*": every part
    std::set<std::string> signals;
    std::set<std::string> pins;
};

struct ModuleUse
{
    std::string name;
    bool bare = false; // present without signals and locations
};

struct PartRow
{
    Record origin;
    std::string series;
    std::string number;
    std::string package;
    std::string variant;
    std::vector<std::string> flashSizes;
};

struct FileDef
{
    std::string name;
    std::vector<std::string> series;
    std::vector<std::string> packages; // record names, in file order
};

struct Description
{
    std::vector<ModuleDef> modules; // in catalogue order
    std::map<std::string, FunctionTable> functions;
    std::vector<PackageDef> packages;
    std::map<std::string, std::vector<std::string>> pinouts; // package name -> tokens
    std::vector<PinTypeRule> pinTypes;
    std::map<std::string, std::vector<ModuleUse>> variants; // "SERIES/NAME" -> modules
    std::map<std::string, std::set<int>> offers;            // "SERIES/MODULE" -> location values
    std::map<std::string, std::set<std::string>> without;   // package -> modules its parts leave out
    std::vector<PartRow> parts;
    std::vector<FileDef> files;

    const ModuleDef *findModule(const std::string &name) const;
    const PackageDef *findPackage(const std::string &recordName) const;
};

Description readDescription(const std::string &folder);

} // namespace catalogue_gen
