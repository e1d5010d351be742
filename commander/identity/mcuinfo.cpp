/*
 * Reads the identity words from target memory through the probe, decodes them and signals
 * updatedInfo only when the result is valid.
 */
#include "commander/identity/mcuinfo.h"

#include "commander/jlink/probelibrary.h"

McuInfo::McuInfo(QObject *parent) : QObject(parent) {}

bool McuInfo::update()
{
    McuIdentityWords words;
    quint32 *const single[] = {&words.uniqueLow, &words.uniqueHigh, &words.memorySizes, &words.partWord};
    const quint32 addresses[] = {McuIdentity::uniqueLowAddress, McuIdentity::uniqueHighAddress,
                                 McuIdentity::memorySizeAddress, McuIdentity::partWordAddress};
    jlink::ProbeLibrary &probe = jlink::probeLibrary();
    for (int i = 0; i < 4; ++i) {
        if (probe.readMemU32(addresses[i], 1, single[i], nullptr) < 0) {
            // A failed read clears only the valid flag; the other fields keep their earlier
            // values, so check valid before using them.
            m_id.valid = false;
            return false;
        }
    }
    quint32 pid[4] = {0, 0, 0, 0};
    // One read fetches four consecutive words, pid0 to pid3.
    if (probe.readMemU32(McuIdentity::peripheralIdAddress, 4, pid, nullptr) < 0) {
        m_id.valid = false;
        return false;
    }
    words.pid0 = pid[0];
    words.pid1 = pid[1];
    words.pid2 = pid[2];
    words.pid3 = pid[3];
    m_id = McuIdentity::decode(words);
    if (!m_id.valid)
        return false;
    emit updatedInfo();
    return true;
}
