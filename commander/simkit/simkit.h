#pragma once

#include "commander/clock/clock.h"
#include "commander/jlink/probelibrary.h"
#include "commander/simkit/scenario.h"
#include "loader_abi.h"
#include "util/fileutil.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QThread;
class SimTarget;

namespace simkit {

class BoardController;

// The simulated kit: a probe library back end built from a scenario (scenario.h). It models the probes
// on USB, the emulated target microcontroller behind the open probe (SimTarget: Cortex-M3 core, memory
// map, flash controller; time passes there once per probe-library call), and the kit's board controller
// answering the kit protocol on the emulator channel. Time-dependent behaviour of the kit (its restart
// after a kit reset) follows the clock given at construction. With a state folder, the target's flash,
// user page and lock bits and the kit's files and settings are loaded from it at construction and
// written back by saveState(), close() and the destructor; a relative folder is taken against the working
// folder at construction. Each save writes the target's memories to files of a new generation
// (flash-<N>.bin, ...), then "state.dat" with the kit and the target's identity, which names them and
// replaces the old one by one rename, then removes the files of the other generations and its own
// temporary files: a run ended at any point leaves the old state or the new one, and every other file in
// the folder stays. The files are made new: an entry at their names, a link included, is replaced, never
// written through. A folder without "state.dat" is a fresh kit. The kit holds an advisory lock on
// "state.lock" in the folder while it exists, so one run at a time uses it; a link there is refused. A
// read-only folder without the lock file is taken unlocked (stateNotice() says so); a save with anything
// to write then fails.
// A damaged or foreign state file, or a folder in use, refuses the folder: stateError() says why, and the
// kit then never writes into it. All operations are safe to call from several threads.
class SimKit : public jlink::ProbeLibrary
{
public:
    explicit SimKit(const Scenario &scenario, std::shared_ptr<commander::Clock> clock = commander::sharedClock(),
                    const QString &stateFolder = QString());
    ~SimKit() override;

    // Reads the scenario file and builds the kit; null with a message on error.
    static std::shared_ptr<SimKit> fromFile(const QString &scenarioPath, const QString &stateFolder, QString *error);
    static std::shared_ptr<SimKit> fromFile(const QString &scenarioPath, std::shared_ptr<commander::Clock> clock,
                                            const QString &stateFolder, QString *error);

    // --- inspection and control for tests and the simulation -------------------------------------
    // target() and boardController() hand out the parts themselves: use them while no other thread
    // calls the kit.
    const Scenario &scenario() const { return m_scenario; }
    SimTarget &target();
    BoardController &boardController();
    // False with a message naming the folder when the state cannot be written, or was refused.
    bool saveState(QString *error = nullptr);
    // Why the state folder was refused at construction; empty when it was loaded or there is none.
    QString stateError() const;
    // What the run should know about the state folder although it was taken (read-only: not locked, no
    // save possible); empty otherwise.
    QString stateNotice() const;
    // How long a kit waits at construction for another run's kit on the same state folder to let it go,
    // in real time (3 s by default); then it refuses the folder as in use.
    static void setLockWait(int realMs);
    bool isOpen() const;
    int openedProbeIndex() const; // -1 when closed
    int probeCount() const;
    QByteArray probeConfigMemory(int probeIndex) const;
    // Takes a probe off USB (false) or plugs it back (true). Plugging it back powers it up again, so a
    // changed addressing mode in its configuration memory takes effect.
    void setProbePlugged(int probeIndex, bool plugged);
    int resetCount() const;
    int lastResetType() const;
    bool targetHalted() const;
    quint32 speedKHz() const;
    int targetInterface() const;
    QStringList executedCommands() const;
    // An SWO capture was started and not stopped since.
    bool swoCapturing() const;

    // A gate for tests of blocked workers: while it is closed, every call of its kind holds its calling thread
    // (which then counts as held, see commander::markThreadHeld) until the test opens it. Held threads keep no
    // lock of the kit: other threads go on using it.
    enum class GateCall {
        TargetMemoryWrite, // writeMem, writeU32
        KitFileWrite,      // a kit-protocol file write sent on the kit channel
    };
    void closeGate(GateCall call);
    // Releases the held threads; later calls pass.
    void openGate();
    // Blocks until a thread is held at the gate; false after `realMs` of real time without one.
    bool waitUntilHeld(qint64 realMs = 20000);
    int heldAtGate() const;

    // --- the probe library ----------------------------------------------------------------------
    int execCommand(const char *command, char *errorBuffer, int bufferSize) override;
    int emuGetList(int hostInterfaceMask, jlink::EmuConnectInfo *infos, int maxInfos) override;
    int emuSelectByUsbSn(quint32 serialNumber) override;
    int selectUsb(int usbAddress) override;
    const char *openEx(jlink::LogCallback log, jlink::LogCallback error) override;
    void close() override;
    void getFirmwareString(char *buffer, int bufferSize) override;
    int getDllVersion() override;
    int getSn() override;
    int tifSelect(int targetInterface) override;
    void setSpeed(quint32 kHz) override;
    quint32 getSpeed() override;
    void getSpeedInfo(jlink::SpeedInfo *info) override;
    int halt() override;
    int isHalted() override;
    void go() override;
    void goIntDis() override;
    int setResetType(int resetType) override;
    int reset() override;
    quint32 readReg(int index) override;
    int writeReg(int index, quint32 value) override;
    int readMem(quint32 address, quint32 numBytes, void *data) override;
    int readMemU16(quint32 address, quint32 numItems, quint16 *data, quint8 *status) override;
    int readMemU32(quint32 address, quint32 numItems, quint32 *data, quint8 *status) override;
    int writeMem(quint32 address, quint32 numBytes, const void *data) override;
    int writeU32(quint32 address, quint32 value) override;
    int writeBits() override;
    int swoControl(quint32 command, void *data) override;
    void swoRead(quint8 *data, quint32 offset, quint32 *numBytes) override;
    int emuComWrite(quint32 channel, quint32 numBytes, const void *data) override;
    int emuComRead(quint32 channel, quint32 numBytes, void *data) override;
    int readEmuConfigMem(quint8 *data, quint32 offset, quint32 numBytes) override;
    int writeEmuConfigMem(const quint8 *data, quint32 offset, quint32 numBytes) override;

private:
    struct Probe
    {
        ProbeSetup setup;
        QByteArray config;       // configuration memory
        QByteArray activeConfig; // the addressing in effect since the probe last powered up
        bool plugged = true;
        qint64 goneUntilMs = -1; // off USB until this time (kit restart)
    };

    bool present(const Probe &probe) const;
    quint32 listedSerial(const Probe &probe) const;
    quint32 listedUsbAddress(const Probe &probe) const;
    bool targetReachable() const;
    bool kitReachable() const;
    bool readTarget(quint32 address, quint32 numBytes, quint8 *out);
    bool targetCall();
    bool gateClosedFor(GateCall call) const;
    void passGate(GateCall call);
    void releaseHeld();
    int swoArrived() const;
    void restartKit();
    bool lockStateFolder();
    void loadState();
    void refuseState(const QString &message);
    void removeStaleStateFiles();
    bool saveStateLocked(QString *error);
    // False with the reason when the state was not saved; *committed then says whether the new state is in
    // place all the same (only its confirmation on the disk failed).
    bool writeState(QString *error, bool *committed);
    QByteArray encodeKitState() const; // the kit's settings, files and probes as state.dat keeps them
    static QByteArray stateDigest(const QByteArray &kitState, const std::vector<util::FileContent> &memories);

    mutable std::recursive_mutex m_mutex;
    Scenario m_scenario;
    std::shared_ptr<commander::Clock> m_clock;
    QString m_stateFolder;
    bool m_stateRefused = false;
    QString m_stateError;
    QString m_stateNotice;
    bool m_readOnly = false;   // the folder cannot be written: read as it is, nothing saved unless changed
    QStringList m_convertFrom; // the plain files of the older format the folder is in, until its first save
    quint64 m_generation = 0;     // of the committed memory files; 0: fixed names, or none
    QByteArray m_committedDigest; // of the state the folder holds (a fresh kit's without state.dat)
    int m_lockFd = -1;            // holds the state folder's lock
    std::vector<Probe> m_probes;
    std::unique_ptr<SimTarget> m_target;
    std::unique_ptr<BoardController> m_controller;
    int m_selected = -1;
    int m_open = -1;
    std::string m_errorText;
    int m_resetType = jlink::ResetNormal;
    int m_resetCount = 0;
    int m_kitRestarts = 0;
    int m_lastResetType = -1;
    quint32 m_speedKHz = 0;
    int m_targetInterface = -1;
    bool m_swoRunning = false;
    qint64 m_swoStartMs = 0;
    int m_swoFlushed = 0; // bytes of the script the probe has dropped since the capture started
    QStringList m_commands;

    mutable std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_gateClosed = false;
    GateCall m_gateCall = GateCall::TargetMemoryWrite;
    std::vector<const QThread *> m_heldThreads;
};

// The kind of run the back ends are chosen for: it decides the clock when the scenario names none. A window
// runs in real time, so its timers fire by themselves; the command line in simulated time, so its waits
// take none.
enum class RunKind { CommandLine, Window };

// Chooses the back ends of the program from the environment: ZKCOMMANDER_SIM=<scenario file> makes the
// simulated kit the process-wide probe library and its clock the process clock (the scenario's, or the
// run kind's); ZKCOMMANDER_SIM_STATE=<folder> keeps its state between runs. Without ZKCOMMANDER_SIM nothing
// changes (no probe library, real clock). False with a message when the scenario cannot be read or the
// state folder is refused (see SimKit).
// A folder taken although it is read-only sets `notice` to a line saying so (see SimKit::stateNotice).
bool installFromEnvironment(QString *error, RunKind kind, QString *notice = nullptr);

// Writes the state of the installed simulated kit to its folder; true when there is nothing to write.
// False with a message naming the folder when the state could not be saved: the run must then fail.
bool saveInstalledState(QString *error);

// Addresses of the target's memory map; the information pages as the loaders know them.
namespace address {
constexpr quint32 Flash = 0x00000000;
constexpr quint32 Sram = 0x20000000;
constexpr quint32 UserPage = USER_PAGE_ADDRESS;
constexpr quint32 LockBitsPage = LOCKBITS_PAGE_ADDRESS;
constexpr quint32 DeviceInformationPage = DEVINFO_PAGE_ADDRESS;
constexpr quint32 UniqueLow = DEVINFO_UNIQUE_LOW;
constexpr quint32 UniqueHigh = DEVINFO_UNIQUE_HIGH;
constexpr quint32 MemorySizes = DEVINFO_MEMORY_SIZES;
constexpr quint32 PartWord = DEVINFO_PART;
constexpr quint32 PeripheralId0 = 0xE00FFFE0;
} // namespace address

} // namespace simkit
