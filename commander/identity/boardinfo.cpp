/*
 * Fills one KitIdentity from the kit's board-info reply, a mode query and the probe's serial
 * number, then announces it with infoUpdated. The query writes straight into the identity, so the
 * board number is a raw id until it is converted right after. The factory at the end hooks
 * creation and refresh into the connection code and ignores the refresh result.
 */
#include "commander/identity/boardinfo.h"

#include "commander/jlink/boardinfofactory.h"
#include "commander/jlink/probelibrary.h"
#include "commander/kitproto/kitchannel.h"
#include "commander/kitproto/qxlink_commands.h"

#include <vector>

namespace {
const int auxChannelReadSize = 2048;
}

BoardInfo::BoardInfo(QObject *parent) : QObject(parent) {}

QString BoardInfo::debugModeName() const { return ::debugModeName(m_id.debugMode); }

// Overrides sit in their own fields, which updateInfo() leaves alone, so they outlast a refresh.
void BoardInfo::setBoardOverride(quint16 board)
{
    m_id.boardOverrideSet = true;
    m_id.boardOverride = board;
}

void BoardInfo::setVariantOverride(quint8 variant)
{
    m_id.variantOverrideSet = true;
    m_id.variantOverride = variant;
}

void BoardInfo::drainAuxChannel()
{
    std::vector<uint8_t> scratch(auxChannelReadSize);
    // A single read of up to 2048 bytes; the bytes are dropped and a zero or negative result
    // counts as no data.
    m_id.auxDataSeen = kit_channel_read(jlink::AuxiliaryChannel, scratch.data(), auxChannelReadSize) > 0;
}

bool BoardInfo::updateInfo()
{
    // A kit that does not send its maximum message size accepts the protocol's minimum.
    m_id.maxMessageSize = QXLINK_MIN_MESSAGE_SIZE;
    QxlinkBoardInfoDestinations items{};
    // The position in this array selects the reply item, so reordering entries would put values in
    // the wrong fields.
    quint16 *words[11] = {&m_id.hardwareVersion, &m_id.firmwareVersion, &m_id.firmwareBuild,  &m_id.fpgaVersion,
                          &m_id.item4,           &m_id.item5,           &m_id.maxMessageSize, &m_id.boardNumber,
                          &m_id.debugMode,       &m_id.variant,         &m_id.boardRevision};
    for (int i = 0; i < 11; ++i)
        items.words[i] = words[i];
    items.serialNumber = &m_id.boardSerialNumber;
    if (qxlink_board_info(0, 0, &items) != 0)
        return false;
    m_id.boardNumber = boardNumberFromRawId(m_id.boardNumber);
    // Applied again after the query, because a kit may report a smaller size than the protocol's
    // minimum.
    if (m_id.maxMessageSize < QXLINK_MIN_MESSAGE_SIZE)
        m_id.maxMessageSize = QXLINK_MIN_MESSAGE_SIZE;
    m_id.bootMonitorRunning = qxlink_get_mode(0, 0) == QXLINK_MODE_BOOT_MONITOR;
    m_id.jlinkSerialNumber = static_cast<quint32>(jlink::probeLibrary().getSn());
    drainAuxChannel();
    emit infoUpdated();
    return true;
}

void commander::installBoardInfoFactory()
{
    jlink::BoardInfoFactory factory;
    factory.create = [](QObject *parent) { return new BoardInfo(parent); };
    factory.update = [](BoardInfo *info) { info->updateInfo(); };
    jlink::setBoardInfoFactory(factory);
}
