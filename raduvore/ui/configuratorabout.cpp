#include "configuratorabout.h"

#include "common/aboutbox.h"

#include <gc/gc.h>
#include <google/protobuf/stubs/common.h>

namespace chip_config {

namespace {

// The collector's version as major.minor.micro.
QString collectorVersion()
{
    const unsigned version = GC_get_version();
    return QStringLiteral("%1.%2.%3").arg(version >> 16).arg((version >> 8) & 0xff).arg(version & 0xff);
}

// The protocol buffers version the catalogue messages are generated, built and checked against.
QString protobufVersion()
{
    return QString::fromStdString(google::protobuf::internal::VersionString(GOOGLE_PROTOBUF_VERSION));
}

} // namespace

QStringList configuratorComponents()
{
    const AboutBox box(nullptr);
    return {box.qtComponentText(), box.componentText(QStringLiteral("Boehm GC"), collectorVersion()),
            box.componentText(QStringLiteral("Google Protobuf"), protobufVersion())};
}

void showConfiguratorAbout()
{
    AboutBox box(nullptr);
    box.exec(QStringLiteral("quillon Zovozado"), QStringLiteral("0.96"), 2012,
             QStringLiteral(":/mod/k512_pc_common/icons/raduvore256.png"), configuratorComponents());
}

} // namespace chip_config
