#include "raduvore/model/project/projectfile.h"
#include "raduvore/model/project/projectfile_p.h"

#include "raduvore/model/module.h"
#include "raduvore/model/part.h"
#include "raduvore/model/partpin.h"
#include "raduvore/model/pinconfigstate.h"
#include "raduvore/model/pinconfiguration.h"
#include "raduvore/model/project/chipconfigupgrader.h"
#include "raduvore/model/project/projectfileaccess_p.h"
#include "raduvore/model/storage.h"
#include "util/displaytext.h"
#include "util/exceptions.h"
#include "util/fileutil.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/impl/basic_xml_grammar.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include <QPointer>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Class versions written into the file; version 0 of ChipConfig is upgraded on reading.
BOOST_CLASS_VERSION(chip_config::ChipConfig, 1)
BOOST_CLASS_VERSION(chip_config::ModuleConfig, 0)
BOOST_CLASS_VERSION(chip_config::PinConfig, 0)

namespace chip_config {

namespace {

using boost::serialization::make_nvp;

// The archive compares an end tag with the expected name over the end tag's length, reading past
// a shorter expected name. Expected names therefore sit in zero-filled buffers longer than any end
// tag the reader lets through; longer end tags are refused before parsing.
constexpr std::size_t maxEndTagLength = 255;

class TagName
{
public:
    explicit TagName(const char *name) { std::strncpy(m_text, name, maxEndTagLength); }
    const char *name() const { return m_text; }

private:
    char m_text[maxEndTagLength + 1] = {};
};

namespace tag {
const TagName count("count");
const TagName customKeyValueStore("customKeyValueStore");
const TagName enabled("enabled");
const TagName first("first");
const TagName item("item");
const TagName item_version("item_version");
const TagName locationValue("locationValue");
const TagName moduleConfigs("moduleConfigs");
const TagName name("name");
const TagName partName("partName");
const TagName pinConfigStateKey("pinConfigStateKey");
const TagName pinConfigs("pinConfigs");
const TagName second("second");
const TagName signalsWithEnableInvertedFromDefault("signalsWithEnableInvertedFromDefault");
const TagName uniqueModuleId("uniqueModuleId");
const TagName uniquePinId("uniquePinId");
const TagName chipConfigPtr("chipConfigPtr");
} // namespace tag

const char *const archiveEndTag = "</boost_serialization>\n";
// Every item of a collection takes at least "<item>" in the file.
const std::size_t minItemBytes = 6;

std::string latin1(const QString &text) { return text.toLatin1().toStdString(); }

// State of one loadChipConfig call, reached from the archive's construct-data hooks.
// It owns every object that reading constructs until the finished project adopts it, so that
// nothing survives a failure.
class LoadContext
{
public:
    LoadContext(std::size_t size, LoadCounts *counts) :
        m_textSize(size), m_counts(counts != nullptr ? counts : &m_ownCounts), m_previous(current)
    {
        current = this;
        *this->m_counts = LoadCounts();
    }

    ~LoadContext()
    {
        current = m_previous;
        for (const QPointer<QObject> &object : m_created) {
            if (!object.isNull() && object->parent() == nullptr && object.data() != m_kept)
                delete object.data();
        }
    }

    LoadContext(const LoadContext &) = delete;
    LoadContext &operator=(const LoadContext &) = delete;

    static LoadContext &get()
    {
        if (current == nullptr)
            throw util::IllegalStateException("No project file is being read");
        return *current;
    }

    void checkCount(std::size_t count) const
    {
        if (count > m_textSize / minItemBytes)
            throw util::IllegalArgumentException("Collection count " + std::to_string(count) +
                                                 " exceeds what the file can hold");
    }

    // A project holds at most one configuration per module and per pin of its part, so a longer
    // list is refused before any of its items is made.
    void checkListCount(std::size_t count, std::size_t most, const char *what) const
    {
        if (count > most)
            throw util::IllegalArgumentException("The file lists " + std::to_string(count) + " " + what +
                                                 " configurations, more than the " + std::to_string(most) + " " + what +
                                                 "s of part " + m_part->getName());
    }

    // Called once the object is constructed.
    template<class T>
    void adopt(T *object)
    {
        m_created.emplace_back(object);
        m_types.emplace(static_cast<const void *>(object), std::type_index(typeid(T)));
    }

    // Room for one more object, made before it is constructed so that adopting it cannot fail.
    // The room grows by doubling, so reading stays linear in the number of objects.
    void reserve()
    {
        if (m_created.size() < m_created.capacity())
            return;
        const std::size_t room = std::max<std::size_t>(16, 2 * m_created.capacity());
        m_created.reserve(room);
        m_types.reserve(room);
        ++m_counts->reallocations;
    }

    // Tracked references may name any address the archive has seen, as any class; only objects
    // of the expected class made here by this reader are taken, and each once.
    template<class T>
    void checkRead(T *object)
    {
        const auto found = m_types.find(static_cast<const void *>(object));
        if (object == nullptr || found == m_types.end() || found->second != std::type_index(typeid(T)))
            throw util::IllegalArgumentException("An item refers to no configuration of this file");
        ++m_counts->listLookups;
        if (!m_listed.insert(static_cast<const void *>(object)).second)
            throw util::IllegalArgumentException("An item refers to a configuration listed before");
        ++m_counts->listedItems;
    }

    void keep(ChipConfig *chipConfig) { m_kept = chipConfig; }

    std::size_t m_textSize;
    int m_chipConfigDepth = 0;
    const Part *m_part = nullptr;
    ChipConfig *m_root = nullptr;
    unsigned int m_rootVersion = 0;
    QList<ModuleConfig *> m_moduleConfigs;
    QList<PinConfig *> m_pinConfigs;

private:
    static thread_local LoadContext *current;
    LoadCounts m_ownCounts;
    LoadCounts *m_counts;
    LoadContext *m_previous;
    std::vector<QPointer<QObject>> m_created;
    std::unordered_map<const void *, std::type_index> m_types;
    std::unordered_set<const void *> m_listed;
    const ChipConfig *m_kept = nullptr;
};

thread_local LoadContext *LoadContext::current = nullptr;

// Writes and reads "count", "item_version" and the items of a collection in the archive's layout.
template<class Archive>
std::size_t loadCollectionHeader(Archive &ar)
{
    boost::serialization::collection_size_type count;
    ar >> make_nvp(tag::count.name(), count);
    if (boost::archive::library_version_type(3) < ar.get_library_version()) {
        boost::serialization::item_version_type itemVersion(0);
        ar >> make_nvp(tag::item_version.name(), itemVersion);
    }
    LoadContext::get().checkCount(count);
    return count;
}

template<class Archive>
void saveCollectionHeader(Archive &ar, std::size_t size)
{
    const boost::serialization::collection_size_type count(size);
    ar << make_nvp(tag::count.name(), count);
    const boost::serialization::item_version_type itemVersion(0);
    ar << make_nvp(tag::item_version.name(), itemVersion);
}

// The list of a project's module or pin configurations, each item written through a pointer.
template<class T>
struct ConfigListRef
{
    QList<T *> *m_items;

    static std::size_t itemsOfPart(const Part &part)
    {
        if constexpr (std::is_same_v<T, ModuleConfig>)
            return part.getModules().size();
        else
            return part.getPartPins().size();
    }
    static const char *itemKind() { return std::is_same_v<T, ModuleConfig> ? "module" : "pin"; }

    template<class Archive>
    void save(Archive &ar, unsigned int) const
    {
        saveCollectionHeader(ar, std::size_t(m_items->size()));
        for (T *item : *m_items) {
            T *const pointer = item;
            ar << make_nvp(tag::item.name(), pointer);
        }
    }

    template<class Archive>
    void load(Archive &ar, unsigned int)
    {
        const std::size_t count = loadCollectionHeader(ar);
        LoadContext &context = LoadContext::get();
        if (context.m_part != nullptr) {
            context.checkListCount(count, itemsOfPart(*context.m_part), itemKind());
            m_items->reserve(int(count));
        }
        for (std::size_t i = 0; i < count; ++i) {
            T *item = nullptr;
            ar >> make_nvp(tag::item.name(), item);
            context.checkRead(item);
            m_items->append(item);
        }
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// A set of signal names.
struct NameSetRef
{
    ModuleConfig::NameSet *names;

    template<class Archive>
    void save(Archive &ar, unsigned int) const
    {
        saveCollectionHeader(ar, names->size());
        for (const std::string &name : *names)
            ar << make_nvp(tag::item.name(), name);
    }

    template<class Archive>
    void load(Archive &ar, unsigned int)
    {
        const std::size_t count = loadCollectionHeader(ar);
        names->clear();
        for (std::size_t i = 0; i < count; ++i) {
            std::string name;
            ar >> make_nvp(tag::item.name(), name);
            names->insert(std::move(name));
        }
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// One entry of the key/value store.
struct KeyValueEntry
{
    std::string first;
    std::string second;

    template<class Archive>
    void serialize(Archive &ar, unsigned int)
    {
        ar &make_nvp(tag::first.name(), first);
        ar &make_nvp(tag::second.name(), second);
    }
};

// The key/value store of a module's settings, in key order.
struct KeyValueRef
{
    ModuleConfig::KeyValueStore *store;

    template<class Archive>
    void save(Archive &ar, unsigned int) const
    {
        saveCollectionHeader(ar, store->size());
        for (const auto &[key, value] : *store) {
            const KeyValueEntry entry{key, value};
            ar << make_nvp(tag::item.name(), entry);
        }
    }

    template<class Archive>
    void load(Archive &ar, unsigned int)
    {
        const std::size_t count = loadCollectionHeader(ar);
        store->clear();
        for (std::size_t i = 0; i < count; ++i) {
            KeyValueEntry entry;
            ar >> make_nvp(tag::item.name(), entry);
            // A repeated key keeps its first value.
            store->emplace(std::move(entry.first), std::move(entry.second));
        }
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// The archive neither destroys nor releases an object whose reading fails. So each object is
// constructed in its construct-data hook only after everything of it is read, a failure before
// gives the raw memory back, and the constructed object belongs to the load context at once.
template<class T, class Read>
void constructInPlace(T *address, Read read)
{
    LoadContext &context = LoadContext::get();
    T *object = nullptr;
    try {
        context.reserve();
        object = read(address);
    } catch (...) {
        ::operator delete(static_cast<void *>(address));
        throw;
    }
    try {
        context.adopt(object);
    } catch (...) {
        delete object;
        throw;
    }
}

} // namespace

} // namespace chip_config

namespace boost {
namespace serialization {

using chip_config::ChipConfig;
using chip_config::ConfigListRef;
using chip_config::KeyValueRef;
using chip_config::LoadContext;
using chip_config::ModuleConfig;
using chip_config::NameSetRef;
using chip_config::PinConfig;
using chip_config::ProjectFileAccess;
namespace tag = chip_config::tag;

// ChipConfig: construct data "name" and "partName", body "moduleConfigs" and "pinConfigs".
template<class Archive>
void save_construct_data(Archive &ar, const ChipConfig *chipConfig, unsigned int)
{
    const std::string name = chipConfig->getName();
    const std::string partName = chipConfig->getPart()->getName();
    ar << make_nvp(tag::name.name(), name);
    ar << make_nvp(tag::partName.name(), partName);
}

template<class Archive>
void save(Archive &ar, const ChipConfig &chipConfig, unsigned int)
{
    QList<ModuleConfig *> moduleConfigs = chipConfig.getModuleConfigs();
    QList<PinConfig *> pinConfigs = chipConfig.getPinConfigs();
    const ConfigListRef<ModuleConfig> modules{&moduleConfigs};
    const ConfigListRef<PinConfig> pins{&pinConfigs};
    ar << make_nvp(tag::moduleConfigs.name(), modules);
    ar << make_nvp(tag::pinConfigs.name(), pins);
}

// The body was read with the construct data.
template<class Archive>
void load(Archive &, ChipConfig &, unsigned int)
{}

template<class Archive>
void load_construct_data(Archive &ar, ChipConfig *address, unsigned int version)
{
    chip_config::constructInPlace(address, [&](ChipConfig *at) {
        LoadContext &context = LoadContext::get();
        // A project never holds another; refusing it also bounds the nesting.
        if (context.m_chipConfigDepth > 0 || context.m_root != nullptr)
            throw util::IllegalArgumentException("A project element appears inside the project");
        ++context.m_chipConfigDepth;
        std::string name;
        std::string partName;
        ar >> make_nvp(tag::name.name(), name);
        ar >> make_nvp(tag::partName.name(), partName);
        chip_config::Part *part = chip_config::Storage::getGlobal()->getPart(partName);
        context.m_part = part;
        ConfigListRef<ModuleConfig> modules{&context.m_moduleConfigs};
        ConfigListRef<PinConfig> pins{&context.m_pinConfigs};
        ar >> make_nvp(tag::moduleConfigs.name(), modules);
        ar >> make_nvp(tag::pinConfigs.name(), pins);
        --context.m_chipConfigDepth;
        ChipConfig *chipConfig = ::new (at) ChipConfig(name, part);
        context.m_root = chipConfig;
        context.m_rootVersion = version;
        return chipConfig;
    });
}

// ModuleConfig: everything is construct data.
template<class Archive>
void save_construct_data(Archive &ar, const ModuleConfig *config, unsigned int)
{
    const std::string id = config->getModule()->getId();
    const bool enabled = config->isEnabled();
    const int locationValue = config->getLocation();
    ModuleConfig &writable = const_cast<ModuleConfig &>(*config);
    const NameSetRef inverted{&ProjectFileAccess::invertedSignals(writable)};
    const KeyValueRef store{&ProjectFileAccess::store(writable)};
    ar << make_nvp(tag::uniqueModuleId.name(), id);
    ar << make_nvp(tag::enabled.name(), enabled);
    ar << make_nvp(tag::locationValue.name(), locationValue);
    ar << make_nvp(tag::signalsWithEnableInvertedFromDefault.name(), inverted);
    ar << make_nvp(tag::customKeyValueStore.name(), store);
}

template<class Archive>
void serialize(Archive &, ModuleConfig &, unsigned int)
{}

template<class Archive>
void load_construct_data(Archive &ar, ModuleConfig *address, unsigned int)
{
    chip_config::constructInPlace(address, [&](ModuleConfig *at) {
        std::string id;
        bool enabled = false;
        int locationValue = 0;
        ModuleConfig::NameSet inverted;
        ModuleConfig::KeyValueStore store;
        ar >> make_nvp(tag::uniqueModuleId.name(), id);
        chip_config::Module *module = chip_config::Module::fromId(id);
        ar >> make_nvp(tag::enabled.name(), enabled);
        ar >> make_nvp(tag::locationValue.name(), locationValue);
        NameSetRef invertedRef{&inverted};
        KeyValueRef storeRef{&store};
        ar >> make_nvp(tag::signalsWithEnableInvertedFromDefault.name(), invertedRef);
        ar >> make_nvp(tag::customKeyValueStore.name(), storeRef);
        ModuleConfig *config = ::new (at) ModuleConfig(module);
        ProjectFileAccess::setEnabledQuietly(*config, enabled);
        ProjectFileAccess::setLocationValue(*config, locationValue);
        ProjectFileAccess::invertedSignals(*config).swap(inverted);
        ProjectFileAccess::store(*config).swap(store);
        return config;
    });
}

// PinConfig: everything is construct data.
template<class Archive>
void save_construct_data(Archive &ar, const PinConfig *config, unsigned int)
{
    const std::string id = config->getPartPin()->getId();
    const chip_config::PinConfigState *state = config->getPinConfigState();
    const std::string key = state == nullptr ? std::string() : state->getKey();
    ar << make_nvp(tag::uniquePinId.name(), id);
    ar << make_nvp(tag::pinConfigStateKey.name(), key);
}

template<class Archive>
void serialize(Archive &, PinConfig &, unsigned int)
{}

template<class Archive>
void load_construct_data(Archive &ar, PinConfig *address, unsigned int)
{
    chip_config::constructInPlace(address, [&](PinConfig *at) {
        std::string id;
        std::string key;
        ar >> make_nvp(tag::uniquePinId.name(), id);
        ar >> make_nvp(tag::pinConfigStateKey.name(), key);
        chip_config::PartPin *partPin = chip_config::PartPin::fromId(id);
        chip_config::PinConfigState *state = key.empty() ? nullptr : chip_config::PinConfigState::getByKey(key);
        PinConfig *config = ::new (at) PinConfig(partPin);
        config->setPinConfigState(state);
        return config;
    });
}

} // namespace serialization
} // namespace boost

BOOST_SERIALIZATION_SPLIT_FREE(chip_config::ChipConfig)

namespace chip_config {

namespace {

void checkEndTagLengths(const std::string &text)
{
    for (std::size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 2)) {
        std::size_t end = at + 2;
        while (end < text.size() && text[end] != '>' && text[end] != '<' &&
               !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        if (end - at - 2 > maxEndTagLength)
            throw util::IllegalArgumentException("An end tag is longer than " + std::to_string(maxEndTagLength) +
                                                 " characters");
    }
}

// The archive indexes its class table with a class identifier read from the file as a 16-bit
// number; only -1 (no object) and identifiers from 0 up are sound.
void checkClassIds(const std::string &text)
{
    static const std::string attribute = "class_id";
    for (std::size_t at = text.find(attribute); at != std::string::npos; at = text.find(attribute, at + 1)) {
        std::size_t p = at + attribute.size();
        while (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_'))
            ++p;
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
            ++p;
        if (p >= text.size() || text[p] != '=')
            continue;
        ++p;
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
            ++p;
        if (p >= text.size() || text[p] != '"')
            continue;
        ++p;
        const bool negative = p < text.size() && text[p] == '-';
        if (p < text.size() && (text[p] == '-' || text[p] == '+'))
            ++p;
        long long value = 0;
        std::size_t digits = 0;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])) && digits < 12) {
            value = value * 10 + (text[p] - '0');
            ++p;
            ++digits;
        }
        if (negative)
            value = -value;
        if (digits >= 12 || value < -1 || static_cast<int16_t>(value) < -1)
            throw util::IllegalArgumentException("Class identifier out of range");
    }
}

// The XML archive reader with a sound start: the archive keeps the class identifier of the last
// start tag that had one, and the root element may have none.
class ProjectXmlIArchive : public boost::archive::xml_iarchive
{
public:
    explicit ProjectXmlIArchive(std::istream &stream) : xml_iarchive(stream)
    {
        gimpl->rv.class_id = -1;
        gimpl->rv.object_id = 0;
    }
};

// A reading failure told in the file's terms; its text follows the loading prefix as it stands.
class ReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

bool isBlank(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// The line of the file in which the reader stopped at `offset`. LF, CR LF and a CR alone each end a line.
std::size_t lineAt(const std::string &text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    // A reader that stopped after a line end is still on that line.
    if (offset > 0 && (text[offset - 1] == '\n' || text[offset - 1] == '\r'))
        --offset;
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// XML text holds no control character but tab and the line ends; the archive would take any of them into
// a name or a value.
void checkCharacters(const std::string &text)
{
    const auto refused = std::find_if(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
    if (refused == text.end())
        return;
    const std::size_t offset = std::size_t(refused - text.begin());
    throw ReadError("The file holds a character that XML does not allow (" +
                    util::displayLatin1(std::string(1, *refused)) + "), in line " +
                    std::to_string(lineAt(text, offset + 1)));
}


// The archive's own text for a failed stream carries whatever errno held; what happened is that
// the file ended or a value could not be read.
[[noreturn]] void throwArchiveFailure(const boost::archive::archive_exception &e, const std::string &text,
                                      std::istringstream &stream)
{
    const bool atEnd = stream.eof();
    stream.clear();
    const std::streamoff offset = stream.tellg();
    const std::size_t line = lineAt(text, offset < 0 ? text.size() : std::size_t(offset));
    const std::string where = ", in line " + std::to_string(line);
    if (e.code == boost::archive::archive_exception::input_stream_error) {
        if (isBlank(text))
            throw ReadError("The file is empty");
        if (atEnd) {
            const std::size_t first = text.find_first_not_of(" \t\r\n");
            if (text[first] != '<')
                throw ReadError("The file is not an XML project file");
            throw ReadError("The file ends early" + where);
        }
        throw ReadError("A value cannot be read" + where);
    }
    throw ReadError(e.what() + where);
}

ChipConfig *readArchive(const std::string &text, LoadContext &context)
{
    checkCharacters(text);
    checkEndTagLengths(text);
    checkClassIds(text);
    std::istringstream stream(text);
    ChipConfig *chipConfig = nullptr;
    try {
        ProjectXmlIArchive archive(stream);
        // The archive compares neither start tags nor the root's end tag with the names given,
        // so a root named "chipConfig" reads like "chipConfigPtr".
        archive >> make_nvp(tag::chipConfigPtr.name(), chipConfig);
        // The archive tests the outer closing tag when it is destroyed, where a failure would
        // end the process; nothing after the root element is needed, so it reads a sound one.
        stream.clear();
        stream.str(archiveEndTag);
    } catch (const boost::archive::archive_exception &e) {
        throwArchiveFailure(e, text, stream);
    }
    if (chipConfig == nullptr || chipConfig != context.m_root)
        throw util::IllegalArgumentException("The file holds no project");
    return chipConfig;
}

// The tests of a project read against the catalogue; a project that passes cannot make the
// views or the code generator fail.
void checkConfigs(const ChipConfig &chipConfig, const QList<ModuleConfig *> &moduleConfigs,
                  const QList<PinConfig *> &pinConfigs)
{
    const Part *part = chipConfig.getPart();
    std::set<const Module *> modules;
    for (const ModuleConfig *config : moduleConfigs) {
        const Module *module = config->getModule();
        if (module->getPart() != part)
            throw util::IllegalArgumentException("The module (" + module->getId() +
                                                 ") has to belong to the chip being configured (" + part->getName());
        if (!modules.insert(module).second)
            throw util::IllegalArgumentException("The module (" + module->getId() + ") has more than one ModuleConfig");
    }
    std::set<const PartPin *> partPins;
    for (const PinConfig *config : pinConfigs) {
        const PartPin *partPin = config->getPartPin();
        if (partPin->getPart() != part)
            throw util::IllegalArgumentException("The pin (" + partPin->getName() +
                                                 ") has to belong to the part of the chip being configured (" +
                                                 part->getName());
        if (!partPins.insert(partPin).second)
            throw util::IllegalArgumentException("The PartPin (" + partPin->getId() + ") has more than one PinConfig");
    }
}

// Each module with locations must select one of them.
void checkLocations(const ChipConfig &chipConfig)
{
    for (const ModuleConfig *config : chipConfig.getModuleConfigs()) {
        if (!config->getModule()->getPinConfigurations().empty())
            config->getPinConfiguration();
    }
}

ChipConfig *readProject(const std::string &file, LoadCounts *counts, const ProjectCheck &check)
{
    // The byte order mark is no part of the XML.
    const std::size_t marked = util::byteOrderMarkLength(file);
    const std::string text = marked ? file.substr(marked) : std::string();
    LoadContext context(file.size(), counts);
    ChipConfig *chipConfig = readArchive(marked ? text : file, context);
    checkConfigs(*chipConfig, context.m_moduleConfigs, context.m_pinConfigs);
    ProjectFileAccess::replaceConfigs(*chipConfig, context.m_moduleConfigs, context.m_pinConfigs);
    chipConfig->completeAfterLoad();
    ChipConfigUpgrader().upgrade(*chipConfig, context.m_rootVersion);
    checkLocations(*chipConfig);
    if (check)
        check(*chipConfig);
    context.keep(chipConfig);
    return chipConfig;
}

} // namespace

std::string projectFileText(const ChipConfig *chipConfig)
{
    std::ostringstream stream;
    {
        boost::archive::xml_oarchive archive(stream);
        archive << make_nvp(tag::chipConfigPtr.name(), chipConfig);
    }
    return stream.str();
}

ChipConfig *loadChipConfigText(const std::string &text, const QString &fileName, LoadCounts *counts,
                               const ProjectCheck &check)
{
    const std::string failed =
        "Loading file " + latin1(util::displayText(fileName, util::maxQuotedPathCharacters)) + " failed: ";
    try {
        return readProject(text, counts, check);
    } catch (const std::bad_alloc &) {
        throw util::IOException(failed + "out of memory");
    } catch (const std::exception &e) {
        throw util::IOException(failed + e.what());
    } catch (...) {
        throw util::IOException(failed + "unknown error");
    }
}

void saveChipConfig(const QString &fileName, const ChipConfig *chipConfig)
{
    std::string text;
    try {
        text = projectFileText(chipConfig);
    } catch (const std::exception &e) {
        throw util::IOException("Saving file " + latin1(fileName) + " failed: " + e.what());
    }
    // The file is opened only once the whole text is made.
    util::writeFile(fileName, text);
}

ChipConfig *loadChipConfig(const QString &fileName) { return loadChipConfigText(util::readFile(fileName), fileName); }

ChipConfig *loadChipConfig(const QString &fileName, const ProjectCheck &check)
{
    return loadChipConfigText(util::readFile(fileName), fileName, nullptr, check);
}

} // namespace chip_config
