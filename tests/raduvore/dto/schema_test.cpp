/*
 * Feeds hand-built and serialized protobuf bytes to StorageDto to fix which catalogue files parse
 * and which fail. The byte builders nest from the inside out, a signal or location in a module,
 * the module in a part, the part in the storage, so that a test can vary one field of an otherwise
 * complete file. After a successful parse the tests read values, defaults and presence through the
 * generated accessors.
 */
#include "storage.pb.h"

#include <gtest/gtest.h>

#include <string>

using chip_config::StorageDto;

namespace {

// Protobuf wire helpers: tag bytes and length-delimited fields, enough to hand-write small files.
std::string varint(unsigned long long v)
{
    std::string out;
    // Seven bits go into each byte, lowest first, and the top bit marks that more follow. 300
    // gives 0xAC 0x02: the low bits 44 | 0x80 are 0xAC, and 300 >> 7 is 2. Zero still gives one
    // byte.
    while (v >= 0x80) {
        out.push_back(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
    return out;
}

// The low three bits are the wire type: field 3 of type 0 is 24, field 1 of type 2 is 10.
std::string field(int number, int wireType) { return varint((unsigned long long)(number << 3 | wireType)); }
std::string bytesField(int number, const std::string &payload)
{
    // The length counts the payload only, so an inner message must be complete before it is
    // wrapped.
    return field(number, 2) + varint(payload.size()) + payload;
}
std::string intField(int number, long long v) { return field(number, 0) + varint((unsigned long long)v); }

std::string signal(int type) { return bytesField(1, "OUT") + intField(2, type) + intField(3, 1) + intField(4, 0); }

std::string module(const std::string &extra)
{
    // extra holds fields that are already encoded; a message is a plain run of fields, so they can
    // simply be appended.
    return bytesField(1, "ACMP0") + intField(3, 1) + intField(4, 0) + extra;
}

std::string part(const std::string &moduleBytes)
{
    return bytesField(1, "UVK32KP200F16") + bytesField(2, "QFN32") + bytesField(3, moduleBytes);
}

} // namespace

TEST(CatalogueSchema, EmptyFileIsAnEmptyCatalogue)
{
    StorageDto storage;
    ASSERT_TRUE(storage.ParseFromString(std::string()));
    EXPECT_EQ(storage.part_size(), 0);
    EXPECT_EQ(storage.package_size(), 0);
}

TEST(CatalogueSchema, ModuleWithoutOptionalFieldsReadsDefaults)
{
    StorageDto storage;
    ASSERT_TRUE(storage.ParseFromString(bytesField(1, part(module("")))));
    const auto &m = storage.part(0).module(0);
    EXPECT_EQ(m.short_name(), "");
    EXPECT_EQ(m.clock_source(), "");
    EXPECT_FALSE(m.has_clock_enable_bit());
}

TEST(CatalogueSchema, UnknownFieldIsSkipped)
{
    StorageDto storage;
    // Field 9 carries its own length, which lets the parser step over it.
    ASSERT_TRUE(storage.ParseFromString(bytesField(1, part(module(bytesField(9, "x"))))));
    EXPECT_EQ(storage.part(0).module(0).name(), "ACMP0");
}

TEST(CatalogueSchema, UndeclaredEnumNumberFailsTheWholeFile)
{
    StorageDto storage;
    EXPECT_TRUE(storage.ParseFromString(bytesField(1, part(module(bytesField(7, signal(2)))))));
    // The parser does not store an undeclared number in the enum field, so the required type
    // counts as missing.
    EXPECT_FALSE(storage.ParseFromString(bytesField(1, part(module(bytesField(7, signal(3)))))));
}

TEST(CatalogueSchema, MissingRequiredFieldAtAnyDepthFails)
{
    StorageDto storage;
    // Part without package_name.
    EXPECT_FALSE(storage.ParseFromString(bytesField(1, bytesField(1, "UVK32KP200F16"))));
    // Signal without always_enabled, three levels down.
    const std::string partialSignal = bytesField(1, "OUT") + intField(2, 0) + intField(3, 1);
    EXPECT_FALSE(storage.ParseFromString(bytesField(1, part(module(bytesField(7, partialSignal))))));
}

TEST(CatalogueSchema, ConnectionWithoutPinNumberParses)
{
    const std::string connection = bytesField(1, "OUT");
    const std::string location = intField(1, 0) + bytesField(2, connection);
    StorageDto storage;
    ASSERT_TRUE(storage.ParseFromString(bytesField(1, part(module(bytesField(8, location))))));
    EXPECT_FALSE(storage.part(0).module(0).configuration(0).connection(0).has_pin_number());
}

TEST(CatalogueSchema, MissingRequiredGeometryFails)
{
    chip_config::PackageDto package;
    package.set_name("QFN32");
    package.mutable_dimensions()->set_x(6000);
    package.mutable_dimensions()->set_y(6000);
    chip_config::PinDto *pin = package.add_pin();
    pin->set_number(1);
    pin->set_name("1");
    pin->set_location_type(chip_config::PinDto::LEFT);
    // The partial serializer writes a message that lacks required fields, which leaves the refusal
    // to the parser.
    StorageDto storage;
    *storage.add_package() = package;
    // A pin without location.
    EXPECT_FALSE(storage.ParseFromString(storage.SerializePartialAsString()));

    // The required fields are checked after reading, so the failed parse has left package 0 and
    // its pin in storage to be completed here.
    chip_config::LocationDto *location = storage.mutable_package(0)->mutable_pin(0)->mutable_location();
    location->mutable_coord()->set_x(1);
    location->mutable_dimensions()->set_x(580);
    location->mutable_dimensions()->set_y(200);
    // A point without Y.
    StorageDto parsed;
    // Parsing into a second message keeps location valid, as it points into storage.
    EXPECT_FALSE(parsed.ParseFromString(storage.SerializePartialAsString()));
    location->mutable_coord()->set_y(2);
    ASSERT_TRUE(parsed.ParseFromString(storage.SerializePartialAsString()));
    EXPECT_EQ(parsed.package(0).pin(0).location().coord().y(), 2);
}

TEST(CatalogueSchema, RepeatedNamesAndBitPositionParse)
{
    chip_config::SingleBitFieldDto bit;
    bit.set_register_path("CMU->HFPERCLKEN0");
    bit.set_define_name("CMU_HFPERCLKEN0_ACMP0");
    bit.set_bit_position(3);
    std::string moduleBytes =
        bytesField(1, "ACMP0") + intField(3, 1) + intField(4, 0) + bytesField(6, bit.SerializeAsString());
    std::string partBytes = part(moduleBytes);
    // Two pins named "PD".
    for (int number : {17, 31})
        partBytes += bytesField(4, intField(1, number) + bytesField(2, "PD") + bytesField(3, "VDD"));
    StorageDto storage;
    // The same part goes in twice: unique names are no rule of the schema.
    ASSERT_TRUE(storage.ParseFromString(bytesField(1, partBytes) + bytesField(1, partBytes)));
    ASSERT_EQ(storage.part_size(), 2);
    EXPECT_EQ(storage.part(1).name(), storage.part(0).name());
    EXPECT_EQ(storage.part(0).pin_name(1).pin_name(), "PD");
    EXPECT_EQ(storage.part(0).module(0).clock_enable_bit().bit_position(), 3);
}

TEST(CatalogueSchema, GeneratedNamesFollowTheSchema)
{
    EXPECT_EQ(chip_config::SignalDto_IOType_Name(chip_config::SignalDto::SPECIAL), "SPECIAL");
    EXPECT_EQ(chip_config::PinDto_PinLocationType_Name(chip_config::PinDto::BGA), "BGA");
    EXPECT_EQ(int(chip_config::PinDto::BOTTOM), 3);
    EXPECT_EQ(int(chip_config::SignalDto::ANALOG), 1);
}
