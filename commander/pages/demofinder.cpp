/*
 * Turns the connected board's number, and for two development kits the target's identity as well,
 * into a folder of example programs and makes one Demo for each matching .bin file in it. An
 * update drops the old list, has kitFolder choose the folder and the file name filter, then walks
 * the example folders in name order; a step that finds nothing leaves the list empty. Demos whose
 * readme could not be read are listed too, so a caller has to ask each one whether it is valid.
 */
#include "commander/pages/demofinder.h"

#include "commander/app/studiosettings.h"
#include "commander/identity/boardinfo.h"
#include "commander/identity/mcuinfo.h"
#include "commander/jlink/connectionmanager.h"
#include "commander/pages/demo.h"

#include <QDir>

namespace {

struct StarterKit
{
    quint16 board;
    const char *folder;
};

const StarterKit starterKits[] = {
    {3921, "UVK32_KPxxx_STK"}, {4020, "UVK32CP_STK5130"}, {4120, "UVK32BP_STK5170"},
    {4121, "UVK32MP_STK5160"}, {4320, "UVK32FP_STK5180"},
};

constexpr quint16 PellowDevelopmentKit = 5120;
constexpr quint16 DevelopmentKit = 5121;

} // namespace

DemoFinder::DemoFinder(ConnectionManager *connection, QObject *parent) :
    QObject(parent), m_connection(connection), m_mcuInfo(new McuInfo(this))
{}

DemoFinder::~DemoFinder() { clearDemos(); }

// Tries the starter kit table first, where the target plays no part, then the two development
// kits. For board 5121 with a readable target, family 74 gives UVK32MP_DK5165 and an unlisted
// family gives UVK32KP_DK5155. The filter is reset up front so that no return leaves an old one in
// it.
QString DemoFinder::kitFolder(quint16 boardNumber, bool targetValid, quint8 family, quint16 partNumber, QString *filter)
{
    filter->clear();
    for (const StarterKit &kit : starterKits)
        if (kit.board == boardNumber)
            return QLatin1String(kit.folder);
    if (boardNumber == PellowDevelopmentKit) {
        *filter = targetValid && partNumber == 290 ? QStringLiteral("KP890.bin") : QStringLiteral("KP290.bin");
        return QStringLiteral("UVK32_KPxxx_DK");
    }
    if (boardNumber == DevelopmentKit) {
        if (!targetValid)
            return QStringLiteral("UVK32BP_DK5175");
        switch (family) {
        case 74: return QStringLiteral("UVK32MP_DK5165");
        case 75: return QStringLiteral("UVK32FP_DK5185");
        case 72: return QStringLiteral("UVK32BP_DK5175");
        default: return QStringLiteral("UVK32KP_DK5155");
        }
    }
    return QString();
}

void DemoFinder::clearDemos()
{
    // The demos are children of the finder, but without this they would pile up until it is
    // destroyed. The list must be emptied as well, because qDeleteAll leaves the dangling pointers
    // in it.
    qDeleteAll(m_demos);
    m_demos.clear();
}

void DemoFinder::updateDemos()
{
    clearDemos();
    m_filter.clear();
    if (!m_connection || !m_connection->isOpen())
        return;
    const quint16 board = m_connection->getBoardInfo()->boardId();
    // The development kits take their folder from the target, read afresh.
    if (board == PellowDevelopmentKit || board == DevelopmentKit)
        m_mcuInfo->update();
    const QString folder =
        kitFolder(board, m_mcuInfo->isValid(), m_mcuInfo->familyCode(), m_mcuInfo->partNumber(), &m_filter);
    // Without a studio there is nothing to search (and no root folder to search instead).
    const QString installDir = readInstallDir();
    if (folder.isEmpty() || installDir.isEmpty())
        return;

    const QDir examples(installDir + QStringLiteral("/kits/") + folder + QStringLiteral("/examples/"));
    for (const QString &demo : examples.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir bin(examples.filePath(demo) + QStringLiteral("/bin"));
        for (const QString &file : bin.entryList(QDir::Files, QDir::Name)) {
            // Case matters: MAIN.BIN is not a demo.
            if (!file.endsWith(QLatin1String(".bin")) || (!m_filter.isEmpty() && !file.endsWith(m_filter)))
                continue;
            m_demos.append(new Demo(bin.filePath(file), this));
        }
    }
}
