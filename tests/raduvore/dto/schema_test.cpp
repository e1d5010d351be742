#include "storage.pb.h"

#include <gtest/gtest.h>

#include <string>

using chip_config::StorageDto;

namespace {

// Protobuf wire helpers: tag bytes and length-delimited fields, enough to hand-write small files.
std::string varint(unsigned long long v)
{
    std::string out;
    while (v >= 0x80) {
        out.push_back(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
    return out;
}

std::string field(int number, int wireType) { return varint((unsigned long long)(number << 3 | wireType)); }
std::string bytesField(int number, const std::string &payload)
{
    return field(number, 2) + varint(payload.size()) + payload;
}
std::string intField(int number, long long v) { return field(number, 0) + varint((unsigned long long)v); }

std::string signal(int type)
{
    return bytesField(1, "OUT") + intField(2, type) + intField(3, 1) + intField(4, 0);
}

std::string module(const std::string &extra)
{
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
    ASSERT_TRUE(storage.ParseFromString(bytesField(1, part(module(bytesField(9, "x"))))));
    EXPECT_EQ(storage.part(0).module(0).name(), "ACMP0");
}

TEST(CatalogueSchema, UndeclaredEnumNumberFailsTheWholeFile)
{
    StorageDto storage;
    EXPECT_TRUE(storage.ParseFromString(bytesField(1, part(module(bytesField(7, signal(2)))))));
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
