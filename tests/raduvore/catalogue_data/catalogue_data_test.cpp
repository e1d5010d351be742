// Checks the built-in catalogue files, as the program's resources hold them, against the facts
// that the catalogue classes, the project model, the code generator and the module logics rely on.

#include "storage.pb.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace chip_config;

namespace {

// One catalogue file with its parsed content. The storage stays empty when the resource can't be
// opened or parsed, so such a file shows up as wrong counts in the tests and not as a crash here.
struct File
{
    std::string name;
    StorageDto storage;
};

// Returns one entry for each listed name, even after a failed load. The order of the list is the
// order in which the tests imitate the merge, so changing it changes which package record counts
// as the first.
std::vector<File> loadFiles()
{
    std::vector<File> files;
    for (const char *name : {"pellow.bin", "brannock.bin", "cardle.bin", "ferrow.bin"}) {
        QFile f(QStringLiteral(":/binaries/") + QLatin1String(name));
        File file{name, {}};
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            // A failed parse can leave a message partly filled. Clearing it keeps half a catalogue
            // from passing for a whole one.
            if (!file.storage.ParseFromArray(bytes.constData(), bytes.size()))
                file.storage.Clear();
        }
        files.push_back(std::move(file));
    }
    return files;
}

// Parsed once per test process.
const std::vector<File> &files()
{
    // The vector is never changed after loading, so the references and pointers that the lookups
    // below return stay valid for the whole process.
    static const std::vector<File> loaded = loadFiles();
    return loaded;
}

// Looks a file up by its resource name. A name outside the list throws, which Google Test reports
// as a failure of the running test.
const File &file(const std::string &name)
{
    for (const File &f : files())
        if (f.name == name)
            return f;
    throw std::logic_error("no file " + name);
}

// Searches only the storage passed in, which should be that of the part's own file. This matters
// for BGA120, whose records differ between brannock.bin and ferrow.bin.
const PackageDto &packageOf(const StorageDto &storage, const PartDto &part)
{
    for (const PackageDto &p : storage.package())
        if (p.name() == part.package_name())
            return p;
    throw std::logic_error("no package " + part.package_name());
}

// Returns the first match in file order, or null when no file has the part. fileName is written
// only on success, so after a miss it still holds the result of an earlier call.
const PartDto *findPart(const std::string &name, std::string *fileName = nullptr)
{
    for (const File &f : files())
        for (const PartDto &p : f.storage.part())
            if (p.name() == name) {
                if (fileName)
                    *fileName = f.name;
                return &p;
            }
    return nullptr;
}

// Returns null when the part lacks the module; several tests use the result as a plain presence
// check.
const ModuleDto *findModule(const PartDto &part, const std::string &name)
{
    for (const ModuleDto &m : part.module())
        if (m.name() == name)
            return &m;
    return nullptr;
}

// Calls f for each part in file order. A failed ASSERT inside a callback returns from that one
// call only, so the remaining parts are still checked.
template<typename F>
void forEachPart(F f)
{
    for (const File &file : files())
        for (const PartDto &part : file.storage.part())
            f(file, part);
}

// Built on forEachPart, so a callback that returns early skips the rest of one module and the walk
// goes on with the next.
template<typename F>
void forEachModule(F f)
{
    forEachPart([&](const File &file, const PartDto &part) {
        for (const ModuleDto &m : part.module())
            f(file, part, m);
    });
}

// The braces pick the iterator-range constructor here, because a pointer into the list can't be
// converted to a string.
std::vector<std::string> names(std::initializer_list<const char *> list) { return {list.begin(), list.end()}; }

// Both ends are included, and numbers are padded with zeros up to width: range("A", 0, 27, 2) runs
// from "A00" to "A27", while range("CH", 0, 7) gives "CH0" to "CH7".
std::vector<std::string> range(const std::string &prefix, int first, int last, int width = 1)
{
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n) {
        std::string number = std::to_string(n);
        // The lower bound of 0 covers numbers longer than width: 10 with width 1 would otherwise
        // ask for -1 zeros.
        number.insert(0, std::max<int>(0, width - static_cast<int>(number.size())), '0');
        out.push_back(prefix + number);
    }
    return out;
}

// Keeps the order of the lists and of their elements, which matters because the signal lists built
// with it are compared in order.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> lists)
{
    std::vector<std::string> out;
    for (const auto &l : lists)
        out.insert(out.end(), l.begin(), l.end());
    return out;
}

// Anything neither digital nor analog becomes "S", the letter that the signal table uses for the
// third kind.
std::string typeLetter(int type)
{
    return type == SignalDto_IOType_DIGITAL ? "D" : type == SignalDto_IOType_ANALOG ? "A" : "S";
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Files, parts and their names

struct FileExpectation
{
    const char *file;
    // Keyed by the letters that follow "UVK32" in a part name, such as "KP".
    std::map<std::string, int> partsPerSeries;
    // In file order, which the test compares as well as the names.
    std::vector<std::string> packages;
};

// Google Test finds this through the argument's namespace and prints the file name for a failing
// parameter in place of its raw bytes.
void PrintTo(const FileExpectation &e, std::ostream *os) { *os << e.file; }

class CatalogueFileTest : public testing::TestWithParam<FileExpectation>
{};

TEST_P(CatalogueFileTest, HoldsItsSeriesSortedByNameAndItsPackagesInOrder)
{
    const FileExpectation &e = GetParam();
    const StorageDto &s = file(e.file).storage;
    int total = 0;
    // The part count isn't stored separately but summed from the series: 40 BP and 60 MP parts
    // make 100 for brannock.bin.
    for (const auto &[series, count] : e.partsPerSeries)
        total += count;
    ASSERT_EQ(s.part_size(), total);

    // Group 1 is the series and group 2 the number after the F: "UVK32BP230F1024" gives "BP" and
    // 1024. Between them stand exactly three digits.
    static const std::regex partName("UVK32([A-Z]+)[0-9]{3}F([0-9]+)");
    std::map<std::string, int> perSeries;
    for (int i = 0; i < s.part_size(); ++i) {
        const std::string &name = s.part(i).name();
        // The match holds iterators into name, so name must be a string that outlives it; here it
        // refers to the stored message.
        std::smatch m;
        ASSERT_TRUE(std::regex_match(name, m, partName)) << name;
        const int flash = std::stoi(m[2]);
        EXPECT_GE(flash, 4) << name;
        EXPECT_LE(flash, 1024) << name;
        ++perSeries[m[1]];
        if (i > 0) {
            // The strict comparison rules out duplicates as well. The order is by character and
            // not by number, so a name ending in F1024 comes before the same name ending in F128.
            EXPECT_LT(s.part(i - 1).name(), name) << "parts not sorted by name in " << e.file;
        }
    }
    // Comparing whole maps also catches a series that the expectation doesn't mention.
    EXPECT_EQ(perSeries, e.partsPerSeries);

    std::vector<std::string> packages;
    for (const PackageDto &p : s.package())
        packages.push_back(p.name());
    EXPECT_EQ(packages, e.packages);

    // Every package that a part names is in the same file, and every package there is used.
    std::set<std::string> used;
    for (const PartDto &part : s.part()) {
        EXPECT_NE(std::find(packages.begin(), packages.end(), part.package_name()), packages.end())
            << part.name() << " in " << part.package_name();
        used.insert(part.package_name());
    }
    // The loop above shows that each named package exists; this equality adds the other direction,
    // that no package is left without a part.
    EXPECT_EQ(used, std::set<std::string>(packages.begin(), packages.end()));
}

// The expected part counts of 31, 100, 35 and 60 add up to the 226 of the merge test below, and
// the package lists to its 22 records, so a change here has to be made there too.
INSTANTIATE_TEST_SUITE_P(
    BuiltIn, CatalogueFileTest,
    testing::Values(
        FileExpectation{"pellow.bin", {{"KP", 31}}, names({"QFN32", "BGA112", "LQFP64", "LQFP48", "LQFP100", "QFN64"})},
        FileExpectation{
            "brannock.bin", {{"BP", 40}, {"MP", 60}}, names({"BGA112", "LQFP64", "BGA120", "LQFP100", "QFN64"})},
        FileExpectation{"cardle.bin", {{"CP", 35}}, names({"QFN32", "QFN24", "QFN64", "LQFP48", "BGA48", "LQFP64"})},
        FileExpectation{"ferrow.bin", {{"FP", 60}}, names({"BGA120", "BGA112", "QFN64", "LQFP64", "LQFP100"})}),
    [](const testing::TestParamInfo<FileExpectation> &paramInfo) {
        // A test name may not contain a dot, so "pellow.bin" becomes "pellow".
        std::string n = paramInfo.param.file;
        return n.substr(0, n.find('.'));
    });

// Imitates the merge over all four files: a part name may occur once in total, whereas a package
// may recur and keeps the place of its first record.
TEST(CatalogueFiles, MergeInFileOrderGives226PartsAndNinePackages)
{
    std::set<std::string> parts;
    std::vector<std::string> packageOrder;
    int packageRecords = 0;
    for (const File &f : files()) {
        for (const PartDto &p : f.storage.part()) {
            EXPECT_TRUE(parts.insert(p.name()).second) << p.name() << " is in two files";
        }
        for (const PackageDto &p : f.storage.package()) {
            ++packageRecords;
            // The search is linear to preserve the order of first appearance, which a set would
            // lose.
            if (std::find(packageOrder.begin(), packageOrder.end(), p.name()) == packageOrder.end())
                packageOrder.push_back(p.name());
        }
    }
    EXPECT_EQ(parts.size(), 226u);
    EXPECT_EQ(packageRecords, 22);
    // pellow.bin supplies the first six names, brannock.bin adds BGA120, cardle.bin adds QFN24 and
    // BGA48, and ferrow.bin adds nothing new.
    EXPECT_EQ(packageOrder,
              names({"QFN32", "BGA112", "LQFP64", "LQFP48", "LQFP100", "QFN64", "BGA120", "QFN24", "BGA48"}));
}

// Pins down single parts that are known by name elsewhere. Each successful lookup overwrites
// where, so it has to be checked before the next one.
TEST(CatalogueFiles, NamedPartsHaveTheirFacts)
{
    std::string where;
    const PartDto *kp200 = findPart("UVK32KP200F16", &where);
    ASSERT_NE(kp200, nullptr);
    EXPECT_EQ(where, "pellow.bin");
    EXPECT_EQ(kp200->package_name(), "QFN32");
    // Without this flag the test would pass silently if the part had no pin with number 5, since
    // the checks in the loop would never run.
    bool pc0 = false;
    for (const PinNameDto &pin : kp200->pin_name())
        if (pin.pin_number() == 5) {
            EXPECT_EQ(pin.pin_name(), "PC0");
            // The part-pin ID is part @ package @ pin number.
            EXPECT_EQ(kp200->name() + "@" + kp200->package_name() + "@" + std::to_string(pin.pin_number()),
                      "UVK32KP200F16@QFN32@5");
            pc0 = true;
        }
    EXPECT_TRUE(pc0);

    const PartDto *kp890 = findPart("UVK32KP890F128", &where);
    ASSERT_NE(kp890, nullptr);
    EXPECT_EQ(where, "pellow.bin");
    const ModuleDto *usart1 = findModule(*kp890, "USART1");
    ASSERT_NE(usart1, nullptr);
    EXPECT_EQ(usart1->short_name(), "US1");
    EXPECT_GT(usart1->configuration_size(), 0);

    ASSERT_NE(findPart("UVK32BP230F1024", &where), nullptr);
    EXPECT_EQ(where, "brannock.bin");
    // The kit demos name the targets KP290 and KP890.
    EXPECT_NE(findPart("UVK32KP290F128"), nullptr);
}

// An ID joins part, package and pin number with '@', as in "UVK32KP200F16@QFN32@5". A name holding
// that character would make the ID impossible to split again without doubt.
TEST(CatalogueFiles, NoNameContainsTheIdSeparator)
{
    // An empty name is refused too, as it would leave an ID with nothing between its separators.
    auto clean = [](const std::string &name) { return name.find('@') == std::string::npos && !name.empty(); };
    for (const File &f : files())
        for (const PackageDto &p : f.storage.package()) {
            EXPECT_TRUE(clean(p.name()));
            for (const PinDto &pin : p.pin()) {
                EXPECT_TRUE(clean(pin.name())) << p.name();
            }
        }
    // The part names and pin names are checked together with the module and signal names, so the
    // rule covers all the names a part brings along.
    forEachPart([&](const File &, const PartDto &part) {
        EXPECT_TRUE(clean(part.name()));
        for (const PinNameDto &pin : part.pin_name()) {
            EXPECT_TRUE(clean(pin.pin_name())) << part.name();
        }
        for (const ModuleDto &m : part.module()) {
            EXPECT_TRUE(clean(m.name())) << part.name();
            for (const SignalDto &s : m.signal()) {
                EXPECT_TRUE(clean(s.name())) << part.name() << " " << m.name();
            }
        }
    });
}

// ---------------------------------------------------------------------------------------------------
// Packages

TEST(CataloguePackages, RepeatedPackagesAreIdenticalExceptBga120)
{
    // Holds only the first record of each name; later records are compared with that one and never
    // replace it.
    std::map<std::string, std::pair<std::string, std::string>> first; // name -> file, bytes
    for (const File &f : files())
        for (const PackageDto &p : f.storage.package()) {
            // The serialised bytes cover every field and the order of the pins, so one comparison
            // stands for a walk through the whole record.
            const std::string bytes = p.SerializeAsString();
            const auto it = first.find(p.name());
            if (it == first.end()) {
                // Storing on first sight only is what makes the final check on BGA120 meaningful:
                // its entry names the file that would win in the merge.
                first[p.name()] = {f.name, bytes};
            } else if (p.name() != "BGA120") {
                EXPECT_EQ(bytes, it->second.second)
                    << p.name() << " differs between " << it->second.first << " and " << f.name;
            }
        }
    // The merge keeps the first record met: brannock.bin is read before ferrow.bin.
    EXPECT_EQ(first.at("BGA120").first, "brannock.bin");
}

// Bounds the one tolerated difference exactly, so that any further drift between the two BGA120
// records fails. Pins 0 to 77 must agree in name and place, and pins 78 to 119 must differ in
// both.
TEST(CataloguePackages, Bga120RecordsDifferInTheFortyTwoPinsFrom78On)
{
    // The explicit reference return type avoids copying the package record out of the loaded file.
    auto bga120 = [](const std::string &fileName) -> const PackageDto & {
        for (const PackageDto &p : file(fileName).storage.package())
            if (p.name() == "BGA120")
                return p;
        throw std::logic_error("no BGA120 in " + fileName);
    };
    const PackageDto &brannock = bga120("brannock.bin");
    const PackageDto &ferrow = bga120("ferrow.bin");
    EXPECT_EQ(brannock.dimensions().SerializeAsString(), ferrow.dimensions().SerializeAsString());
    // Fatal, because the loop below reads indexes 0 to 119 in both records without another check.
    ASSERT_EQ(brannock.pin_size(), 120);
    ASSERT_EQ(ferrow.pin_size(), 120);
    int differing = 0;
    for (int i = 0; i < 120; ++i) {
        const PinDto &a = brannock.pin(i);
        const PinDto &b = ferrow.pin(i);
        // Pairs the pins by index; the comparison of name and place means something only if both
        // records carry the same number there.
        ASSERT_EQ(a.number(), b.number());
        const bool sameName = a.name() == b.name();
        const bool samePlace = a.location().SerializeAsString() == b.location().SerializeAsString();
        if (a.number() < 78) {
            EXPECT_TRUE(sameName && samePlace) << "pin " << a.number();
        } else {
            EXPECT_FALSE(sameName) << "pin " << a.number();
            EXPECT_FALSE(samePlace) << "pin " << a.number();
            ++differing;
        }
    }
    // With numbers running from 0 to 119, the pins from 78 on are 120 - 78 = 42.
    EXPECT_EQ(differing, 42);
}

// The outline of one package, from which the test derives the expected place of each edge. All
// lengths share the catalogue's unit, and the body is square.
struct PackageExpectation
{
    const char *name;
    double body;
    // Includes the centre pad, so QFN24 has 4 * 6 + 1 = 25.
    int pins;
    int firstNumber;
    int perSide;      // 0 for ball grids
    double padLength; // lead or pad length, ball size
    double padWidth;
    double centre; // QFN centre pad, else 0
};

// Shows the package name when a parameterised case fails.
void PrintTo(const PackageExpectation &e, std::ostream *os) { *os << e.name; }

class PackageGeometryTest : public testing::TestWithParam<PackageExpectation>
{};

// Checks each record of the named package in every file that has one. Coordinates have their
// origin in the middle of the body, X grows to the right and Y downwards, and a pin's coordinate
// is its top left corner.
TEST_P(PackageGeometryTest, FollowsTheOutlineRules)
{
    const PackageExpectation &e = GetParam();
    for (const File &f : files()) {
        for (const PackageDto &p : f.storage.package()) {
            if (p.name() != e.name)
                continue;
            // Names the file in any failure below, since the same package is checked once for each
            // file that holds it.
            SCOPED_TRACE(f.name);
            EXPECT_EQ(p.dimensions().x(), e.body);
            EXPECT_EQ(p.dimensions().y(), e.body);
            // Fatal, so that the index loops below never run past the last pin.
            ASSERT_EQ(p.pin_size(), e.pins);
            const double half = e.body / 2;
            if (e.perSide == 0) {
                // Balls: numbered row by row from the top left, named row letter and column, no row I.
                static const std::regex ballName("([A-HJ-Z])([0-9]+)");
                for (int i = 0; i < p.pin_size(); ++i) {
                    const PinDto &pin = p.pin(i);
                    // Ball numbers start at 0, unlike those of leads and pads, which start at 1.
                    EXPECT_EQ(pin.number(), i);
                    EXPECT_EQ(pin.location_type(), PinDto_PinLocationType_BGA);
                    // A ball measures the same both ways, so padLength serves for both axes.
                    EXPECT_EQ(pin.location().dimensions().x(), e.padLength);
                    EXPECT_EQ(pin.location().dimensions().y(), e.padLength);
                    std::smatch m;
                    // A named string is needed because the match points into it and m[2] is read
                    // further down.
                    const std::string name = pin.name();
                    ASSERT_TRUE(std::regex_match(name, m, ballName)) << name;
                    // The corner may go from -half to half minus the ball size. For BGA48 that is
                    // -2000 to 2000 - 300 = 1700.
                    EXPECT_GE(pin.location().coord().x(), -half);
                    EXPECT_LE(pin.location().coord().x() + e.padLength, half);
                    EXPECT_GE(pin.location().coord().y(), -half);
                    EXPECT_LE(pin.location().coord().y() + e.padLength, half);
                    if (i > 0) {
                        const PinDto &prev = p.pin(i - 1);
                        // Row names have one letter, so the first character alone decides whether
                        // two neighbouring balls share a row.
                        const bool sameRow = prev.name()[0] == pin.name()[0];
                        if (sameRow) {
                            EXPECT_EQ(prev.location().coord().y(), pin.location().coord().y());
                            EXPECT_LT(prev.location().coord().x(), pin.location().coord().x());
                            // Only growth is required, not steps of one, so a row may leave out
                            // columns.
                            EXPECT_LT(std::stoi(prev.name().substr(1)), std::stoi(m[2]));
                        } else {
                            // Rows follow the alphabet without a gap except that J comes directly
                            // after H, as there is no row I.
                            EXPECT_EQ(pin.name()[0], prev.name()[0] == 'H' ? 'J' : prev.name()[0] + 1);
                            EXPECT_LT(prev.location().coord().y(), pin.location().coord().y());
                        }
                    } else {
                        EXPECT_EQ(pin.name()[0], 'A');
                    }
                }
                // The rules below are for pins along four sides and don't apply to a ball grid.
                continue;
            }
            // Leads and pads: pins in number order, the QFN centre pad last.
            const int sideCount = e.perSide;
            // Stops before the centre pad of a QFN, which has index 4 * sideCount and is checked
            // on its own afterwards.
            for (int i = 0; i < 4 * sideCount; ++i) {
                const PinDto &pin = p.pin(i);
                const int number = i + 1;
                EXPECT_EQ(pin.number(), number);
                EXPECT_EQ(pin.name(), std::to_string(number));
                // Integer division numbers the sides 0 to 3. With 12 pins a side, pins 1 to 12
                // give 0, 13 to 24 give 1, 25 to 36 give 2 and 37 to 48 give 3.
                const int side = (number - 1) / sideCount;
                const auto &c = pin.location().coord();
                const auto &d = pin.location().dimensions();
                const bool across = side == 0 || side == 2; // left and right pins lie along X
                EXPECT_EQ(d.x(), across ? e.padLength : e.padWidth) << number;
                EXPECT_EQ(d.y(), across ? e.padWidth : e.padLength) << number;
                // Indexed by side, so the order must stay left, bottom, right, top, which is
                // counter-clockwise from pin 1.
                const PinDto_PinLocationType expected[] = {PinDto_PinLocationType_LEFT, PinDto_PinLocationType_BOTTOM,
                                                           PinDto_PinLocationType_RIGHT, PinDto_PinLocationType_TOP};
                EXPECT_EQ(pin.location_type(), expected[side]) << number;
                // Leads stand outside the body, pads lie at its edge.
                const double outer = e.centre > 0 ? half : half + e.padLength;
                // Only the outermost edge is compared. On the right and bottom the pin's own size
                // is added to reach it. For LQFP48, half is 3500 and outer is 4000, so a left lead
                // starts at -4000 and a right one must end at 4000; for QFN24 outer is just 2500.
                switch (side) {
                case 0: EXPECT_EQ(c.x(), -outer) << number; break;
                case 1: EXPECT_EQ(c.y() + d.y(), outer) << number; break;
                case 2: EXPECT_EQ(c.x() + d.x(), outer) << number; break;
                default: EXPECT_EQ(c.y(), -outer) << number; break;
                }
                // Skips the first pin of each side, whose predecessor lies around the corner. With
                // 12 pins a side these are 1, 13, 25 and 37, all with remainder 1.
                if (number % sideCount != 1 && sideCount > 1) {
                    const auto &pc = p.pin(i - 1).location().coord();
                    // Down the left side, along the bottom, up the right side, back along the top.
                    switch (side) {
                    case 0: EXPECT_GT(c.y(), pc.y()) << number; break;
                    case 1: EXPECT_GT(c.x(), pc.x()) << number; break;
                    case 2: EXPECT_LT(c.y(), pc.y()) << number; break;
                    default: EXPECT_LT(c.x(), pc.x()) << number; break;
                    }
                }
            }
            // Pin 1 is the top pin of the left side.
            EXPECT_LT(p.pin(0).location().coord().y(), 0);
            // The centre pad is stored last but has number 0, so index and number don't agree for
            // it as they do for the ball grids.
            if (e.centre > 0) {
                const PinDto &pad = p.pin(p.pin_size() - 1);
                EXPECT_EQ(pad.number(), 0);
                EXPECT_EQ(pad.name(), "0");
                // The pad shares this type with the pins of the left side, so the type alone can't
                // identify it; its number can.
                EXPECT_EQ(pad.location_type(), PinDto_PinLocationType_LEFT);
                EXPECT_EQ(pad.location().dimensions().x(), e.centre);
                EXPECT_EQ(pad.location().dimensions().y(), e.centre);
                // Half the pad size to the left of and above the origin puts the pad in the
                // middle: 3000 gives -1500 on both axes.
                EXPECT_EQ(pad.location().coord().x(), -e.centre / 2);
                EXPECT_EQ(pad.location().coord().y(), -e.centre / 2);
            }
        }
    }
}

// Every length here and every half of a body or centre pad is a whole number, which a double holds
// exactly, so the test can compare with EXPECT_EQ and needs no tolerance.
INSTANTIATE_TEST_SUITE_P(BuiltIn, PackageGeometryTest,
                         testing::Values(PackageExpectation{"BGA48", 4000, 48, 0, 0, 300, 300, 0},
                                         PackageExpectation{"BGA112", 10000, 112, 0, 0, 400, 400, 0},
                                         PackageExpectation{"BGA120", 7000, 120, 0, 0, 400, 400, 0},
                                         PackageExpectation{"LQFP48", 7000, 48, 1, 12, 500, 200, 0},
                                         PackageExpectation{"LQFP64", 10000, 64, 1, 16, 850, 200, 0},
                                         PackageExpectation{"LQFP100", 14000, 100, 1, 25, 500, 200, 0},
                                         PackageExpectation{"QFN24", 5000, 25, 0, 6, 580, 200, 3000},
                                         PackageExpectation{"QFN32", 6000, 33, 0, 8, 580, 200, 4000},
                                         PackageExpectation{"QFN64", 9000, 65, 0, 16, 580, 200, 7200}),
                         [](const testing::TestParamInfo<PackageExpectation> &paramInfo) {
                             // These names consist of letters and digits only and can serve as
                             // test names unchanged.
                             return std::string(paramInfo.param.name);
                         });

// ---------------------------------------------------------------------------------------------------
// Part pins

TEST(CataloguePartPins, OnePerPackagePinInNumberOrderWithKnownNamesAndTypes)
{
    // A port letter from A to F and a number from 0 to 15 without a leading zero. The digits are
    // required, so the plain name "PD" doesn't match and falls to the other branch.
    static const std::regex portPin("P([A-F])([0-9]|1[0-5])");
    static const std::regex otherName("VDD_[0-6]|VSS|VSS_[0-7]|RESETn|PAD_DEC_0|PD");
    // The types a port pin may have. A pin with another name is held to a type that follows from
    // that name.
    const std::set<std::string> portTypes{"GPIO", "lcd", "lcdBoost", "flash_test", "usbData", "hfxtal"};
    // Collected over all parts, so that the final comparison can show that each known type really
    // occurs.
    std::set<std::string> typesSeen;
    int largestPortCount = 0;
    forEachPart([&](const File &f, const PartDto &part) {
        const PackageDto &package = packageOf(f.storage, part);
        std::vector<int> numbers;
        for (const PinDto &pin : package.pin())
            numbers.push_back(pin.number());
        // A QFN package lists its centre pad, number 0, last, while a part lists its pins by
        // ascending number. Without sorting, the comparison by index would fail for those
        // packages.
        std::sort(numbers.begin(), numbers.end());
        // Fatal, because the loop uses the same index for the part's pins and for numbers.
        ASSERT_EQ(part.pin_name_size(), static_cast<int>(numbers.size())) << part.name();
        std::set<std::string> ports;
        for (int i = 0; i < part.pin_name_size(); ++i) {
            const PinNameDto &pin = part.pin_name(i);
            EXPECT_EQ(pin.pin_number(), numbers[i]) << part.name();
            typesSeen.insert(pin.pin_type());
            if (std::regex_match(pin.pin_name(), portPin)) {
                EXPECT_TRUE(portTypes.count(pin.pin_type())) << part.name() << " " << pin.pin_name();
                // A port pin may appear once in a part. Supply names aren't held to this, as
                // several pins can carry the same one.
                EXPECT_TRUE(ports.insert(pin.pin_name()).second) << part.name() << " repeats " << pin.pin_name();
            } else {
                EXPECT_TRUE(std::regex_match(pin.pin_name(), otherName)) << part.name() << " " << pin.pin_name();
                const std::string &name = pin.pin_name();
                const std::string &type = pin.pin_type();
                if (name == "PD") {
                    // The name alone doesn't settle the type of this pin, so any of the three
                    // supply types is accepted.
                    EXPECT_TRUE(type == "VDD" || type == "VSS" || type == "power5v") << part.name();
                } else if (name == "RESETn") {
                    EXPECT_EQ(type, "RESETn");
                } else if (name == "PAD_DEC_0") {
                    EXPECT_EQ(type, "DECOUPLE");
                } else {
                    // The supply names start with their type: "VDD_3" must have the type "VDD",
                    // and both "VSS" and "VSS_0" the type "VSS".
                    EXPECT_EQ(type, name.substr(0, 3)) << part.name() << " " << name;
                }
            }
        }
        // Counts port pins only, so supply, reset and decoupling pins don't enter the maximum.
        largestPortCount = std::max(largestPortCount, static_cast<int>(ports.size()));
    });
    // Equality works both ways: an unknown type fails, and so does a listed type that no part uses
    // any more.
    EXPECT_EQ(typesSeen, (std::set<std::string>{"GPIO", "lcd", "lcdBoost", "VDD", "VSS", "power5v", "RESETn",
                                                "DECOUPLE", "flash_test", "usbData", "hfxtal"}));
    // The largest parts' "GPIO" module has 93 signals.
    EXPECT_EQ(largestPortCount, 93);
}

// ---------------------------------------------------------------------------------------------------
// Modules

namespace {

// What the catalogue must say about a module of a given name, whatever part it belongs to. An
// empty string means that the field has to be absent.
struct ModuleFacts
{
    std::string shortName;
    // Empty means that the module has neither a clock source nor a clock-enable bit; the two go
    // together.
    std::string clock;
    std::string reg; // register of the clock-enable bit
    // The last piece of the define's name, usually the module's own name.
    std::string bit;
};

// Built once on first use. The groups share a clock and a register, and the entries of all groups
// add up to the 45 modules that the test expects.
const std::map<std::string, ModuleFacts> &moduleFacts()
{
    static const std::map<std::string, ModuleFacts> facts = [] {
        std::map<std::string, ModuleFacts> f;
        // Takes reg and bit without the "CMU" prefixes, which the test adds when it builds the
        // register path and the define name.
        auto add = [&](const std::string &name, const std::string &shortName, const std::string &clock,
                       const std::string &reg, const std::string &bit) {
            f[name] = {shortName, clock, reg, bit};
        };
        for (const char *n : {"ACMP0", "ACMP1", "ADC0", "DAC0", "I2C0", "I2C1", "PRS", "VCMP"})
            add(n, "", "HFPER", "HFPERCLKEN0", n);
        for (int i = 0; i < 4; ++i)
            add("TIMER" + std::to_string(i), "TIM" + std::to_string(i), "HFPER", "HFPERCLKEN0",
                "TIMER" + std::to_string(i));
        for (int i = 0; i < 2; ++i)
            add("UART" + std::to_string(i), "U" + std::to_string(i), "HFPER", "HFPERCLKEN0",
                "UART" + std::to_string(i));
        for (int i = 0; i < 3; ++i)
            add("USART" + std::to_string(i), "US" + std::to_string(i), "HFPER", "HFPERCLKEN0",
                "USART" + std::to_string(i));
        for (const char *n : {"AES", "DMA", "EBI"})
            add(n, "", "HFCORE", "HFCORECLKEN0", n);
        for (const char *n : {"LCD", "LESENSE", "RTC"})
            add(n, "", "LFA", "LFACLKEN0", n);
        add("LETIMER0", "LETIM0", "LFA", "LFACLKEN0", "LETIMER0");
        // These use the LFA clock but a register of their own, and their bit has a suffix: PCNT0
        // must give "CMU_PCNTCTRL_PCNT0CLKEN".
        for (int i = 0; i < 3; ++i)
            add("PCNT" + std::to_string(i), "", "LFA", "PCNTCTRL", "PCNT" + std::to_string(i) + "CLKEN");
        add("LEUART0", "LEU0", "LFB", "LFBCLKEN0", "LEUART0");
        add("LEUART1", "LEU1", "LFB", "LFBCLKEN0", "LEUART1");
        // Modules without a clock of their own in the catalogue and without a short name.
        for (const char *n : {"BOOTLOADER", "BU", "BURTC", "CMU", "DBG", "DEC", "ETM", "FPUEH", "HFXO", "LFXO",
                              "OPAMP0", "OPAMP1", "OPAMP2", "USB", "USBC", "WDOG"})
            add(n, "", "", "", "");
        return f;
    }();
    return facts;
}

// name -> signals in module order, each with its type letter.
const std::map<std::string, std::vector<std::pair<std::string, std::string>>> &signalSets()
{
    // A module of the facts table that is missing here, such as AES or WDOG, must have no signals
    // and no locations at all. A new module with pins therefore needs an entry in both tables.
    static const auto sets = [] {
        std::map<std::string, std::vector<std::pair<std::string, std::string>>> s;
        // Gives every name in the list the same type letter; modules with mixed types are put
        // together with concat.
        auto typed = [](const std::vector<std::string> &list, const char *type) {
            std::vector<std::pair<std::string, std::string>> out;
            for (const auto &n : list)
                out.emplace_back(n, type);
            return out;
        };
        // Takes the first list by value so that it can be extended and returned without touching
        // the caller's.
        auto concat = [](std::vector<std::pair<std::string, std::string>> a,
                         const std::vector<std::pair<std::string, std::string>> &b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        // The digital output comes first and then eight analog channels, nine signals in all; the
        // order is part of the expectation.
        for (const char *n : {"ACMP0", "ACMP1"})
            s[n] = concat(typed({"OUT"}, "D"), typed(range("CH", 0, 7), "A"));
        s["ADC0"] = typed(range("CH", 0, 7), "A");
        s["BOOTLOADER"] = typed({"RX", "TX"}, "S");
        s["BU"] = typed({"STAT", "VIN", "VOUT"}, "A");
        s["CMU"] = typed({"CLK0", "CLK1"}, "D");
        s["DAC0"] = typed({"OUT0", "OUT1"}, "A");
        s["DBG"] = typed({"SWCLK", "SWDIO", "SWO"}, "D");
        // 28 address lines, 16 data lines and 17 control signals make 61, the size that the volume
        // test expects of the largest module.
        s["EBI"] = typed(join({range("A", 0, 27, 2), range("AD", 0, 15, 2),
                               names({"ALE", "ARDY", "BL0", "BL1", "CS0", "CS1", "CS2", "CS3", "CSTFT", "DCLK", "DTEN",
                                      "HSNC", "NANDREn", "NANDWEn", "REn", "VSNC", "WEn"})}),
                         "D");
        s["ETM"] = typed(join({names({"TCLK"}), range("TD", 0, 3)}), "D");
        s["HFXO"] = s["LFXO"] = typed({"N", "P"}, "A");
        s["I2C0"] = s["I2C1"] = typed({"SDA", "SCL"}, "D");
        s["LCD"] = concat(typed({"BCAP_N", "BCAP_P", "BEXT"}, "A"),
                          typed(join({range("COM", 0, 3), range("SEG", 0, 39)}), "S"));
        s["LESENSE"] = typed(join({range("ALTEX", 0, 7), range("CH", 0, 15)}), "D");
        s["LETIMER0"] = typed({"OUT0", "OUT1"}, "D");
        s["LEUART0"] = s["LEUART1"] = typed({"TX", "RX"}, "D");
        // Each of the two gets eight signals: for 0 these are OUT0, P0, N0 and OUT0ALT_0 to
        // OUT0ALT_4.
        for (int i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i);
            s["OPAMP" + n] =
                typed(join({names({}), {"OUT" + n, "P" + n, "N" + n}, range("OUT" + n + "ALT_", 0, 4)}), "A");
        }
        // Kept out of the loop because it has two numbered outputs and no alternative ones.
        s["OPAMP2"] = typed({"OUT2_0", "OUT2_1", "P2", "N2"}, "A");
        for (const char *n : {"PCNT0", "PCNT1", "PCNT2"})
            s[n] = typed({"S0IN", "S1IN"}, "D");
        s["PRS"] = typed(range("CH", 0, 3), "D");
        for (const char *n : {"TIMER0", "TIMER1", "TIMER2", "TIMER3"})
            s[n] = typed(join({range("CC", 0, 2), range("CDTI", 0, 2)}), "D");
        for (const char *n : {"UART0", "UART1", "USART0", "USART1", "USART2"})
            s[n] = typed({"TX", "RX", "CLK", "CS"}, "D");
        s["USB"] = concat(concat(typed({"DM", "DP", "ID"}, "A"), typed({"DMPU", "VBUSEN"}, "D")),
                          typed({"VBUS", "VREGI", "VREGO"}, "S"));
        return s;
    }();
    return sets;
}

} // namespace

// Holds every module of every part against the facts table, then checks across the whole catalogue
// that the table has no entry without use.
TEST(CatalogueModules, NamesFlagsAndClocksFollowTheModuleTable)
{
    const auto &facts = moduleFacts();
    ASSERT_EQ(facts.size(), 45u);
    std::set<std::string> seen, registers;
    // Starts above any possible module count, so the first part always replaces it.
    int fewest = 1000, most = 0;
    forEachPart([&](const File &, const PartDto &part) {
        SCOPED_TRACE(part.name());
        std::set<std::string> moduleNames;
        for (const ModuleDto &m : part.module()) {
            EXPECT_TRUE(moduleNames.insert(m.name()).second) << "repeated module " << m.name();
            const auto it = facts.find(m.name());
            // Fatal, because the iterator is dereferenced next. It ends the check of this part
            // only.
            ASSERT_NE(it, facts.end()) << "unknown module " << m.name();
            const ModuleFacts &f = it->second;
            seen.insert(m.name());
            // Presence is checked apart from the value, since reading an unset string field gives
            // an empty string and would look the same as a field set to nothing.
            EXPECT_EQ(m.has_short_name(), !f.shortName.empty()) << m.name();
            EXPECT_EQ(m.short_name(), f.shortName) << m.name();
            EXPECT_EQ(m.has_enable(), m.name() != "CMU") << m.name();
            // These two are on from the start; the last catalogue test checks what their default
            // signals are.
            EXPECT_EQ(m.enabled_at_startup(), m.name() == "CMU" || m.name() == "DBG") << m.name();
            EXPECT_EQ(m.has_clock_source(), !f.clock.empty()) << m.name();
            EXPECT_EQ(m.has_clock_enable_bit(), !f.clock.empty()) << m.name();
            EXPECT_EQ(m.clock_source(), f.clock) << m.name();
            if (m.has_clock_enable_bit()) {
                // For TIMER1 the path is "CMU->HFPERCLKEN0" and the define
                // "CMU_HFPERCLKEN0_TIMER1". The bit is given by name only, so no position may be
                // set.
                EXPECT_EQ(m.clock_enable_bit().register_path(), "CMU->" + f.reg) << m.name();
                EXPECT_EQ(m.clock_enable_bit().define_name(), "CMU_" + f.reg + "_" + f.bit) << m.name();
                EXPECT_FALSE(m.clock_enable_bit().has_bit_position()) << m.name();
                registers.insert(m.clock_enable_bit().register_path());
            }
        }
        for (const char *always : {"CMU", "DBG", "HFXO", "LFXO"}) {
            EXPECT_TRUE(moduleNames.count(always)) << "no " << always;
        }
        EXPECT_FALSE(moduleNames.count("GPIO"));
        // These limits name the offending part when one breaks them; the checks after the loop
        // show that both limits are really reached.
        EXPECT_GE(part.module_size(), 21);
        EXPECT_LE(part.module_size(), 45);
        fewest = std::min(fewest, part.module_size());
        most = std::max(most, part.module_size());
    });
    // As unknown names have already failed, reaching 45 means that each entry of the table occurs
    // in some part.
    EXPECT_EQ(seen.size(), 45u);
    EXPECT_EQ(registers, (std::set<std::string>{"CMU->HFPERCLKEN0", "CMU->HFCORECLKEN0", "CMU->LFACLKEN0",
                                                "CMU->LFBCLKEN0", "CMU->PCNTCTRL"}));
    EXPECT_EQ(fewest, 21);
    EXPECT_EQ(most, 45);
}

// Compares names, types and order of a module's signals with the table, with room for modules that
// have no pins on some parts.
TEST(CatalogueModules, SignalsFollowTheModuleKind)
{
    const auto &sets = signalSets();
    const std::set<std::string> states{"PUSHPULL", "INPUT", "WIREDANDPULLUPFILTER"};
    // Only these two may lack signals although the table lists some for them.
    const std::set<std::string> mayBeBare{"DAC0", "PRS"};
    std::set<std::string> bareSeen;
    forEachModule([&](const File &, const PartDto &part, const ModuleDto &m) {
        SCOPED_TRACE(part.name() + " " + m.name());
        const auto expected = sets.find(m.name());
        // Covers modules outside the signal table and the permitted bare ones. Both must then have
        // no locations either, as there would be nothing to route.
        if (expected == sets.end() || (mayBeBare.count(m.name()) && m.signal_size() == 0)) {
            EXPECT_EQ(m.signal_size(), 0);
            EXPECT_EQ(m.configuration_size(), 0);
            // Only permitted bare modules are recorded; a module that is never expected to have
            // signals isn't an exception worth noting.
            if (expected != sets.end())
                bareSeen.insert(m.name());
            return;
        }
        std::vector<std::pair<std::string, std::string>> actual;
        for (const SignalDto &s : m.signal()) {
            actual.emplace_back(s.name(), typeLetter(s.type()));
            // A signal that can't be switched off must not start switched off.
            if (s.always_enabled()) {
                EXPECT_TRUE(s.enabled_by_default()) << s.name();
            }
            if (s.has_default_pin_config_state()) {
                // A default state describes a digital pin mode, so analog and other signals must
                // not have one.
                EXPECT_EQ(s.type(), SignalDto_IOType_DIGITAL) << s.name();
                EXPECT_TRUE(states.count(s.default_pin_config_state())) << s.name();
            }
        }
        // The vectors are compared as a whole, so a missing, extra, moved or wrongly typed signal
        // fails here.
        EXPECT_EQ(actual, expected->second);
    });
    // Some parts have a DAC0 and a PRS without pins.
    EXPECT_EQ(bareSeen, mayBeBare);
}

// Follows each location of a module down to its connections and checks that signal names and pin
// numbers lead to something that exists in the same part and package.
TEST(CatalogueModules, LocationsResolveAndFollowTheRoutingRules)
{
    bool acmpWithGap = false;
    forEachModule([&](const File &f, const PartDto &part, const ModuleDto &m) {
        SCOPED_TRACE(part.name() + " " + m.name());
        if (m.configuration_size() == 0) {
            EXPECT_EQ(m.signal_size(), 0) << "a module without locations has no signals";
        } else {
            EXPECT_GT(m.signal_size(), 0);
        }
        if (m.name() == "DMA" || m.name() == "RTC" || m.name() == "WDOG") {
            EXPECT_EQ(m.configuration_size(), 0);
        }
        // The pins are gathered as sets once for each module, so that each connection needs only a
        // quick lookup.
        const PackageDto &package = packageOf(f.storage, part);
        std::set<int> packagePins, partPins;
        for (const PinDto &pin : package.pin())
            packagePins.insert(pin.number());
        for (const PinNameDto &pin : part.pin_name())
            partPins.insert(pin.pin_number());
        std::set<int> values;
        for (const PinConfigurationDto &loc : m.configuration()) {
            // Distinct values from 0 to 6 allow seven locations at most, which fits the limit
            // checked at the end.
            EXPECT_GE(loc.location_value(), 0);
            EXPECT_LE(loc.location_value(), 6);
            EXPECT_TRUE(values.insert(loc.location_value()).second) << "repeated location " << loc.location_value();
            std::set<std::string> listed;
            for (const PinConnectionDto &c : loc.connection()) {
                const bool known = std::any_of(m.signal().begin(), m.signal().end(),
                                               [&](const SignalDto &s) { return s.name() == c.signal_name(); });
                EXPECT_TRUE(known) << c.signal_name();
                EXPECT_TRUE(listed.insert(c.signal_name()).second) << "repeated " << c.signal_name();
                // A connection may name a signal without giving a pin; only a pin number that is
                // present has to resolve.
                if (c.has_pin_number()) {
                    EXPECT_TRUE(packagePins.count(c.pin_number())) << c.signal_name();
                    EXPECT_TRUE(partPins.count(c.pin_number())) << c.signal_name();
                }
            }
            const std::string type = m.name().substr(0, 4);
            // For these modules a location must mention all signals, even those it can't bring to
            // a pin. Elsewhere a location may leave signals out.
            if (type == "ACMP" || m.name() == "ADC0") {
                // The names in listed are distinct and were each checked against the module, so an
                // equal count means that none is missing.
                EXPECT_EQ(static_cast<int>(listed.size()), m.signal_size())
                    << "location " << loc.location_value() << " does not list every signal";
            }
        }
        // True only for names that begin with "OPAMP". Those modules must have exactly one
        // location, with value 0.
        if (m.name().rfind("OPAMP", 0) == 0) {
            EXPECT_EQ(values, (std::set<int>{0}));
        }
        // Shows that a location's value isn't its index: in such a module the second entry, index
        // 1, has the value 2.
        if (m.name() == "ACMP0" && values == std::set<int>{0, 2})
            acmpWithGap = true;
        // A new project takes the first location; the module dialog lists at most seven.
        EXPECT_LE(m.configuration_size(), 7);
    });
    EXPECT_TRUE(acmpWithGap) << "some parts offer ACMP0 only at 0 and 2";
}

// Checks relations between modules of one part, which the checks of single modules above can't
// see.
TEST(CatalogueModules, FactsTheModuleLogicsRelyOn)
{
    forEachPart([&](const File &, const PartDto &part) {
        SCOPED_TRACE(part.name());
        const bool kp = part.name().rfind("UVK32KP", 0) == 0;
        // Both are needed for this to be true, since the editor links to both.
        const bool opamps = findModule(part, "OPAMP0") && findModule(part, "OPAMP1");
        // The KP series has a DAC0 without any of the three OPAMP modules, so the rule about the
        // links applies to the other series only.
        if (kp) {
            EXPECT_FALSE(findModule(part, "OPAMP0") || findModule(part, "OPAMP1") || findModule(part, "OPAMP2"));
        } else if (findModule(part, "DAC0")) {
            EXPECT_TRUE(opamps) << "the DAC's editor links to OPAMP0 and OPAMP1";
        }
        // The reverse direction: an OPAMP0 or OPAMP1 without a DAC0 is refused.
        if (findModule(part, "OPAMP0") || findModule(part, "OPAMP1")) {
            EXPECT_NE(findModule(part, "DAC0"), nullptr);
        }
        // Every ADC location routes at least one channel to a pin.
        if (const ModuleDto *adc = findModule(part, "ADC0"))
            for (const PinConfigurationDto &loc : adc->configuration()) {
                // Having a connection isn't enough, because it may come without a pin number.
                EXPECT_TRUE(std::any_of(loc.connection().begin(), loc.connection().end(),
                                        [](const PinConnectionDto &c) { return c.has_pin_number(); }));
            }
        // A new project enables CMU and DBG at their first location with their default signals; none of
        // these may give routing code, and the debug pins take no default state of their own.
        for (const char *name : {"CMU", "DBG"}) {
            const ModuleDto *m = findModule(part, name);
            ASSERT_NE(m, nullptr);
            // Fatal, as the next line reads the first location without asking whether there is
            // one.
            ASSERT_GT(m->configuration_size(), 0);
            EXPECT_EQ(m->configuration(0).location_value(), 0);
            for (const SignalDto &s : m->signal()) {
                const bool debugPin = s.name() == "SWCLK" || s.name() == "SWDIO";
                // Checked in both directions: SWCLK and SWDIO must be on by default, while CLK0,
                // CLK1 and SWO must be off.
                EXPECT_EQ(s.enabled_by_default(), debugPin) << name << " " << s.name();
                if (debugPin) {
                    EXPECT_FALSE(s.has_default_pin_config_state());
                }
            }
        }
    });
}

// Counts over all modules of all parts and compares the sums with fixed totals, which catches a
// bulk loss or doubling that the rules for single modules would let through.
TEST(CatalogueModules, VolumesAreCloseToTheOriginalCatalogue)
{
    long modules = 0, signalCount = 0, offByDefault = 0, locations = 0, partial = 0, empty = 0, connections = 0,
         unconnected = 0;
    int largestModule = 0;
    forEachModule([&](const File &, const PartDto &, const ModuleDto &m) {
        ++modules;
        signalCount += m.signal_size();
        largestModule = std::max(largestModule, m.signal_size());
        for (const SignalDto &s : m.signal())
            offByDefault += s.enabled_by_default() ? 0 : 1;
        locations += m.configuration_size();
        for (const PinConfigurationDto &loc : m.configuration()) {
            connections += loc.connection_size();
            // A location without any connection counts here as well, so the number of empty
            // locations is contained in this one.
            partial += loc.connection_size() < m.signal_size() ? 1 : 0;
            empty += loc.connection_size() == 0 ? 1 : 0;
            for (const PinConnectionDto &c : loc.connection())
                unconnected += c.has_pin_number() ? 0 : 1;
        }
    });
    // The totals of the original catalogue; the built-in one stays within 5 % of each.
    const struct
    {
        // Names the total in the failure message, as all of them share one check.
        const char *what;
        long actual;
        long original;
    } totals[] = {{"modules", modules, 8504},
                  {"signals", signalCount, 41746},
                  {"signals off by default", offByDefault, 4498},
                  {"locations", locations, 18056},
                  {"locations without some signal", partial, 3150},
                  {"locations without any signal", empty, 95},
                  {"connections", connections, 88243},
                  {"connections without pin", unconnected, 10619}};
    // Multiplying by 20 tests for 5 % in whole numbers. Of 8504 modules a difference of 425
    // passes, since 8500 is not above 8504, and 426 fails with 8520; for the 95 empty locations
    // only 4 are allowed.
    for (const auto &total : totals)
        EXPECT_LE(std::abs(total.actual - total.original) * 20, total.original)
            << total.what << ": " << total.actual << " for " << total.original;
    // This one is exact and has no margin, because it follows from the fixed signal list of EBI.
    EXPECT_EQ(largestModule, 61) << "EBI is the largest catalogue module";
}
