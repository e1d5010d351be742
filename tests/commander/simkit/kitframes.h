#pragma once

#include "commander/simkit/simkit.h"

#include <QByteArray>
#include <QVector>

#include <optional>

// Host side of the kit protocol as the tests need it, written independently of the commander's own
// framing code so that both can be checked against each other.
namespace kitframes {

struct Item
{
    quint8 tag;
    QByteArray data;
};

QByteArray u16(quint16 value);
QByteArray u32(quint32 value);
quint16 readU16(const QByteArray &bytes, int at = 0);
quint32 readU32(const QByteArray &bytes, int at = 0);

QByteArray request(quint16 type, const QVector<Item> &items = {});

struct Reply
{
    bool complete = false; // a well-formed message arrived
    QByteArray raw;
    quint16 type = 0;
    quint16 acknowledged = 0;
    QVector<Item> items;
    bool isAck() const { return complete && type == 0x0001; }
    bool isNack() const { return complete && type == 0x0002; }
    std::optional<QByteArray> item(quint8 tag) const;
};

// Sends one request on the kit channel and reads whatever the kit answered.
Reply exchange(simkit::SimKit &kit, quint16 type, const QVector<Item> &items = {});
Reply parse(const QByteArray &raw);
QByteArray readAll(simkit::SimKit &kit);

} // namespace kitframes
