/*
 * Turns a parsed Description into protobuf catalogue messages, one StorageDto for each file
 * definition, and serializes them to bytes. buildCatalogue drives the work: for a file it first
 * builds the packages, then creates one PartBuilder for each part row and flash size, and finally
 * sorts the parts. PartBuilder keeps the state of a single part, and its pins must be resolved
 * before its modules, because module connections are looked up in the maps that pin resolution
 * fills. Input that does not fit together ends in a DescriptionError, raised through Record::fail
 * where a source record is at hand.
 */
#include "builder.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <algorithm>
#include <map>
#include <set>

namespace catalogue_gen {

using namespace chip_config;

namespace {

std::string rowLetters(int count)
{
    std::string letters;
    for (char c = 'A'; static_cast<int>(letters.size()) < count; ++c)
        if (c != 'I')
            letters.push_back(c);
    return letters;
}

// The point (x, y) is the corner with the smallest coordinates, not the centre of the pin, so
// callers subtract half the size where they start from a centre. The origin is the middle of the
// package and y grows downward.
void addPin(PackageDto &out, int number, const std::string &name, double x, double y, double w, double h,
            PinDto_PinLocationType side)
{
    PinDto *pin = out.add_pin();
    pin->set_number(number);
    pin->set_name(name);
    pin->mutable_location()->mutable_coord()->set_x(x);
    pin->mutable_location()->mutable_coord()->set_y(y);
    pin->mutable_location()->mutable_dimensions()->set_x(w);
    pin->mutable_location()->mutable_dimensions()->set_y(h);
    pin->set_location_type(side);
}

// Leads and pads: pin 1 at the top of the left side, counter-clockwise as seen from above.
void addRowPins(PackageDto &out, const PackageDef &p)
{
    // For a body of 7 and a pad length of 0.4, outer is 3.5 and inner 3.1. For an Lqfp with the
    // same body and leads of 1, outer is 4.5 and inner 3.5, which is the body edge.
    const double half = p.body / 2;
    const double L = p.padLength, W = p.padWidth;
    // Leads stand outside the body; pads lie inside its edge.
    const double outer = p.kind == PackageKind::Lqfp ? half + L : half;
    const double inner = outer - L;
    const int n = p.count;
    int number = 1;
    for (int side = 0; side < 4; ++side) {
        for (int k = 0; k < n; ++k, ++number) {
            // Offset of the pin's centre from the middle of the side. Four pins at pitch 0.5 give
            // -0.75, -0.25, 0.25 and 0.75. Dividing by 2.0 keeps the half step that an even count
            // needs.
            const double along = (k - (n - 1) / 2.0) * p.pitch; // grows with k
            const std::string name = std::to_string(number);
            switch (side) {
            case 0: // left, downward
                addPin(out, number, name, -outer, along - W / 2, L, W, PinDto_PinLocationType_LEFT);
                break;
            case 1: // bottom, left to right
                addPin(out, number, name, along - W / 2, inner, W, L, PinDto_PinLocationType_BOTTOM);
                break;
            // The sign of along is turned here and for the top side, so numbering runs on around
            // the corner: the bottom side ends at the right, and this side starts at its lower
            // end.
            case 2: // right, upward
                addPin(out, number, name, inner, -along - W / 2, L, W, PinDto_PinLocationType_RIGHT);
                break;
            default: // top, right to left
                addPin(out, number, name, -along - W / 2, -outer, W, L, PinDto_PinLocationType_TOP);
                break;
            }
        }
    }
    // The centre pad takes number 0, which the loop leaves free by starting at 1. It is added
    // last, so the order of pins in the message is not purely by number.
    if (p.kind == PackageKind::Qfn)
        addPin(out, 0, "0", -p.centre / 2, -p.centre / 2, p.centre, p.centre, PinDto_PinLocationType_LEFT);
}

// Balls are numbered from 0 row by row, and an omitted position uses up no number. A 3 by 3 grid
// without B2 gives A1 to A3 the numbers 0 to 2, B1 3, B3 4, and C3 ends at 7. resolvePins counts
// on this same order and final number.
void addBalls(PackageDto &out, const PackageDef &p)
{
    const std::string letters = rowLetters(p.count);
    const std::set<std::string> omitted(p.omitted.begin(), p.omitted.end());
    // Centre of the first row and column, which puts the grid symmetrically around the origin: 3
    // balls at pitch 0.5 start at -0.5.
    const double first = -(p.count - 1) / 2.0 * p.pitch;
    int number = 0;
    for (int row = 0; row < p.count; ++row) {
        for (int col = 0; col < p.count; ++col) {
            const std::string name = letters[row] + std::to_string(col + 1);
            if (omitted.count(name))
                continue;
            const double x = first + col * p.pitch, y = first + row * p.pitch;
            addPin(out, number++, name, x - p.padLength / 2, y - p.padLength / 2, p.padLength, p.padLength,
                   PinDto_PinLocationType_BGA);
        }
    }
}

// Accepts P, a letter from A to F and then digits only, so PA10 passes and PAD_DEC_0 does not. The
// size test is needed because all_of is true for an empty range, which would let PA through.
bool isPortPin(const std::string &token)
{
    return token.size() >= 3 && token[0] == 'P' && token[1] >= 'A' && token[1] <= 'F' &&
           std::all_of(token.begin() + 2, token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One package pin after its pinout token has been taken apart. The role is the text after '@' and
// is used only for lookups while building, not written to the message.
struct PartPinDef
{
    int number;
    std::string name;
    std::string type;
    std::string role;
};

// The rfind calls with position 0 test for a prefix, so a name that merely starts with VDD or VSS
// is enough. Any other supply name must carry its type after a colon in the pinout, or the part is
// rejected.
std::string supplyType(const Record &origin, const std::string &name)
{
    if (name.rfind("VDD", 0) == 0)
        return "VDD";
    if (name.rfind("VSS", 0) == 0)
        return "VSS";
    if (name == "RESETn")
        return "RESETn";
    if (name == "PAD_DEC_0")
        return "DECOUPLE";
    origin.fail("supply pin " + name + " needs a type");
}

class PartBuilder
{
public:
    // Collects the modules of the row's variant, minus those that the description takes away for
    // this package. The at() call relies on readSeries having checked that the variant exists.
    // With series G, number 210 and flash 128 the name becomes UVK32G210F128.
    PartBuilder(const Description &d, const PartRow &row, const std::string &flash) :
        m_description(d), m_row(row), m_name("UVK32" + row.series + row.number + "F" + flash)
    {
        const auto without = d.without.find(row.package);
        for (const ModuleUse &use : d.variants.at(row.series + "/" + row.variant))
            if (without == d.without.end() || !without->second.count(use.name))
                m_uses[use.name] = use.bare;
    }

    // Call this once per builder, since resolvePins appends to the members and a repeated port pin
    // is an error.
    PartDto build()
    {
        PartDto part;
        part.set_name(m_name);
        part.set_package_name(m_row.package);
        resolvePins();
        // Walking the description's list rather than m_uses keeps modules in the order of their
        // definition instead of alphabetical order.
        for (const ModuleDef &m : m_description.modules) {
            const auto use = m_uses.find(m.name);
            if (use != m_uses.end())
                buildModule(*part.add_module(), m, use->second);
        }
        for (const PartPinDef &pin : m_pins) {
            PinNameDto *out = part.add_pin_name();
            out->set_pin_number(pin.number);
            out->set_pin_name(pin.name);
            out->set_pin_type(pin.type);
        }
        return part;
    }

private:
    // A bare module counts as absent here. It therefore selects no conditional pin and triggers no
    // pin type rule, although build still writes an entry for it.
    bool has(const std::string &module) const { return m_uses.count(module) && !m_uses.at(module); }

    void resolvePins()
    {
        const auto pinout = m_description.pinouts.find(m_row.package);
        const PackageDef *package = m_description.findPackage(m_row.package);
        if (pinout == m_description.pinouts.end() || !package)
            m_row.origin.fail("no pinout for package " + m_row.package);
        // Pins get their numbers from their position in the pinout, so the order of the tokens is
        // significant.
        int number = package->firstNumber();
        for (std::string token : pinout->second) {
            // A token of the form MODULE?A|B becomes A if the part has the module and B otherwise.
            // The chosen text then goes through the same steps as a plain token.
            const auto question = token.find('?');
            if (question != std::string::npos) {
                const auto bar = token.find('|', question);
                if (bar == std::string::npos)
                    m_row.origin.fail("conditional pin without |: " + token);
                token = has(token.substr(0, question)) ? token.substr(question + 1, bar - question - 1)
                                                       : token.substr(bar + 1);
            }
            PartPinDef pin{number++, token, "", ""};
            // The full form is NAME:TYPE@ROLE. The role has to be cut off first, or it would end
            // up inside the type: VDD_X:VDD@R gives role R, then type VDD and name VDD_X.
            const auto at = pin.name.find('@');
            if (at != std::string::npos) {
                pin.role = pin.name.substr(at + 1);
                pin.name.erase(at);
            }
            const auto colon = pin.name.find(':');
            if (colon != std::string::npos) {
                pin.type = pin.name.substr(colon + 1);
                pin.name.erase(colon);
            }
            // The type of a port pin is derived from the rules even if the token names one. The
            // failed emplace reveals a pin that the pinout lists twice.
            if (isPortPin(pin.name)) {
                pin.type = portPinType(pin.name);
                if (!m_portPins.emplace(pin.name, pin.number).second)
                    m_row.origin.fail(m_row.package + " bonds out " + pin.name + " twice");
            } else if (pin.type.empty()) {
                pin.type = supplyType(m_row.origin, pin.name);
            }
            if (!pin.role.empty())
                m_roles[pin.role] = pin.number;
            m_pins.push_back(pin);
        }
        // Comparing the last number catches a pinout with too few or too many tokens. Balls count
        // from 0, so an 8 by 8 grid with 16 omitted must end at 47; 16 pins per side must end at
        // 64. An empty pinout yields -1.
        const int last = m_pins.empty() ? -1 : m_pins.back().number;
        const int expected = package->kind == PackageKind::Bga
                                 ? package->count * package->count - static_cast<int>(package->omitted.size()) - 1
                                 : 4 * package->count;
        if (last != expected)
            m_row.origin.fail("pinout of " + m_row.package + " ends at pin " + std::to_string(last) +
                              ", the package at " + std::to_string(expected));
    }

    // Rules are tried in the order of the description and the first match wins. A rule for "*"
    // looks only at the pin's name; another rule needs its module on the part and one of its
    // signals on this pin. Without a match the pin is GPIO.
    std::string portPinType(const std::string &pin) const
    {
        for (const PinTypeRule &rule : m_description.pinTypes) {
            if (rule.module == "*") {
                if (rule.pins.count(pin))
                    return rule.type;
                continue;
            }
            if (!has(rule.module))
                continue;
            const auto table = m_description.functions.find(rule.module);
            if (table == m_description.functions.end())
                continue;
            auto carries = [&](const Assignments &list) {
                return std::any_of(list.begin(), list.end(),
                                   [&](const auto &a) { return a.second == pin && rule.signals.count(a.first); });
            };
            if (carries(table->second.common))
                return rule.type;
            // One location that carries the signal is enough, whether or not the series offers
            // that location.
            for (const auto &[value, list] : table->second.locations)
                if (carries(list))
                    return rule.type;
        }
        return "GPIO";
    }

    // The package pin of a pin token, or -1 when this part does not bond it out.
    int pinNumber(const std::string &token) const
    {
        // A leading '@' names a role instead of a port pin, so a function table can point at a pin
        // whose name differs between packages.
        const auto &map = token[0] == '@' ? m_roles : m_portPins;
        const auto it = map.find(token[0] == '@' ? token.substr(1) : token);
        return it == map.end() ? -1 : it->second;
    }

    // Writes the module's general data in any case. Signals and locations follow only if the
    // module is not bare and has a function table.
    void buildModule(ModuleDto &out, const ModuleDef &m, bool bare)
    {
        out.set_name(m.name);
        if (!m.shortName.empty())
            out.set_short_name(m.shortName);
        out.set_has_enable(m.hasEnable);
        out.set_enabled_at_startup(m.enabledAtStartup);
        if (!m.clockSource.empty()) {
            out.set_clock_source(m.clockSource);
            out.mutable_clock_enable_bit()->set_register_path("CMU->" + m.registerName);
            out.mutable_clock_enable_bit()->set_define_name("CMU_" + m.registerName + "_" + m.bitName);
        }
        const auto table = m_description.functions.find(m.name);
        if (bare || table == m_description.functions.end())
            return;
        for (const SignalDef &s : m.signals) {
            SignalDto *signal = out.add_signal();
            signal->set_name(s.name);
            // The parser stores 0, 1 or 2 for the type, and the cast relies on the message enum
            // using the same numbers.
            signal->set_type(static_cast<SignalDto_IOType>(s.type));
            signal->set_enabled_by_default(s.enabledByDefault);
            signal->set_always_enabled(s.alwaysEnabled);
            if (!s.defaultState.empty())
                signal->set_default_pin_config_state(s.defaultState);
        }
        // No offer for this series and module means that every location is written. Otherwise an
        // offer of 0 and 1 drops locations 2 and 3 of the table.
        const auto offer = m_description.offers.find(m_row.series + "/" + m.name);
        for (const auto &[value, assigned] : table->second.locations) {
            if (offer != m_description.offers.end() && !offer->second.count(value))
                continue;
            PinConfigurationDto *location = out.add_configuration();
            location->set_location_value(value);
            for (const SignalDef &s : m.signals) {
                // Looks the signal up in the common assignments and in those of this location.
                // readFunctions rejects a signal that appears in both, so the order of the two
                // lists does not matter.
                const std::string *pin = nullptr;
                for (const Assignments *list : {&table->second.common, &assigned})
                    for (const auto &a : *list)
                        if (a.first == s.name)
                            pin = &a.second;
                // Two cases differ here: a signal without a pin at this location gets no
                // connection, while one whose pin is not bonded out gets a connection without a
                // pin number.
                if (!pin)
                    continue;
                PinConnectionDto *connection = location->add_connection();
                connection->set_signal_name(s.name);
                const int number = pinNumber(*pin);
                if (number >= 0)
                    connection->set_pin_number(number);
            }
        }
    }

    // Both references must outlive the builder, which holds no copies of the description or the
    // row.
    const Description &m_description;
    const PartRow &m_row;
    std::string m_name;
    std::map<std::string, bool> m_uses; // module -> bare
    std::vector<PartPinDef> m_pins;
    std::map<std::string, int> m_portPins;
    std::map<std::string, int> m_roles;
};

} // namespace

// Bodies are square, so the one body size serves as both dimensions.
PackageDto buildPackage(const PackageDef &p)
{
    PackageDto out;
    out.set_name(p.name);
    out.mutable_dimensions()->set_x(p.body);
    out.mutable_dimensions()->set_y(p.body);
    if (p.kind == PackageKind::Bga)
        addBalls(out, p);
    else
        addRowPins(out, p);
    return out;
}

std::vector<CatalogueFile> buildCatalogue(const Description &d)
{
    std::vector<CatalogueFile> files;
    std::set<std::string> seriesPlaced;
    for (const FileDef &f : d.files) {
        CatalogueFile file;
        file.name = f.name;
        std::set<std::string> packages;
        for (const std::string &record : f.packages) {
            // readFiles has already checked that the package exists, so the pointer is used
            // without a test. Records such as X/a and X/b share the name X, and a file can hold
            // only one of them.
            const PackageDef *p = d.findPackage(record);
            if (!packages.insert(p->name).second)
                throw DescriptionError(f.name + ": package " + p->name + " listed twice");
            *file.storage.add_package() = buildPackage(*p);
        }
        std::vector<PartDto> parts;
        for (const std::string &series : f.series) {
            if (!seriesPlaced.insert(series).second)
                throw DescriptionError("series " + series + " is in two files");
            for (const PartRow &row : d.parts) {
                if (row.series != series)
                    continue;
                // The set holds package names, that is, the text before any '/' of the record
                // names listed for the file.
                if (!packages.count(row.package))
                    row.origin.fail(f.name + " does not carry package " + row.package);
                for (const std::string &flash : row.flashSizes)
                    parts.push_back(PartBuilder(d, row, flash).build());
            }
        }
        // Sorting makes the output independent of the order of the rows and puts equal names next
        // to each other, which the following check needs. Names compare as text, so F128 comes
        // before F32.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const PartDto &a, const PartDto &b) { return a.name() < b.name(); });
        for (std::size_t i = 1; i < parts.size(); ++i)
            if (parts[i].name() == parts[i - 1].name())
                throw DescriptionError("part " + parts[i].name() + " described twice");
        // Swapping hands over the contents without a deep copy and leaves the entries of parts
        // empty.
        for (PartDto &part : parts)
            file.storage.add_part()->Swap(&part);
        files.push_back(std::move(file));
    }
    // Without this pass, parts whose series no file lists would silently vanish from the
    // catalogue.
    for (const PartRow &row : d.parts)
        if (!seriesPlaced.count(row.series))
            row.origin.fail("series " + row.series + " is in no file");
    return files;
}

std::string serialize(const StorageDto &storage)
{
    std::string bytes;
    {
        // The streams live in an inner scope because their destructors flush and trim the buffer;
        // bytes is complete only after the closing brace.
        google::protobuf::io::StringOutputStream stream(&bytes);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        if (!storage.SerializeToCodedStream(&coded))
            throw DescriptionError("a catalogue message misses a required field");
    }
    return bytes;
}

} // namespace catalogue_gen
