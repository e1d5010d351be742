// Emulated target microcontroller as a debug probe sees it: a Cortex-M3 core on the unicorn
// emulator, the memory map with flash, RAM, information pages and peripherals, the flash
// controller, the watchdog, RAM power-down, the debug lock and, on the development kit, the
// board controller and a NOR flash on the external bus.
//
// The host side calls step() once per probe-library call: time passes and a running core
// executes a bounded number of instructions.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "simflashcontroller.h"
#include "simnorflash.h"
#include "simtargetconfig.h"
#include "util/fileutil.h"

struct uc_struct;

class SimTarget
{
public:
    // Register indices as the probe library numbers them.
    enum Register : int {
        RegSp = 13,
        RegLr = 14,
        RegPc = 15,
        RegXpsr = 16,
        RegMsp = 17,
        RegPsp = 18,
        // CONTROL (bits 24-25), FAULTMASK (bit 16), BASEPRI (bits 8-15), PRIMASK (bit 0).
        RegSpecial = 20,
    };
    enum class CoreState { Halted, Running, Lockup };
    // Reset types as the probe library numbers them; all but the core-only one reset the
    // peripherals too.
    enum ResetType : int { ResetNormal = 0, ResetCoreOnly = 1, ResetPin = 2, ResetCoreAndPeripherals = 8 };

    explicit SimTarget(const SimTargetConfig &config = SimTargetConfig());
    ~SimTarget();
    SimTarget(const SimTarget &) = delete;
    SimTarget &operator=(const SimTarget &) = delete;

    const SimTargetConfig &config() const { return m_config; }

    // Debugger memory access. 0 on success, -1 for an unmapped or refused access, or while
    // debug access is locked. Flash and information pages are read-only here.
    int readMemory(uint32_t address, void *data, uint32_t length);
    int writeMemory(uint32_t address, const void *data, uint32_t length);
    int read8(uint32_t address, uint8_t &value);
    int read16(uint32_t address, uint16_t &value);
    int read32(uint32_t address, uint32_t &value);
    int write8(uint32_t address, uint8_t value);
    int write16(uint32_t address, uint16_t value);
    int write32(uint32_t address, uint32_t value);

    // Core control: 0 on success.
    int halt();
    int go();
    int goIntDis();
    bool isHalted() const { return m_state == CoreState::Halted; }
    CoreState coreState() const { return m_state; }
    // Resets the core (and the peripherals unless core-only); the core stays halted at the
    // reset vector unless debug access is locked.
    int reset(int type = ResetNormal);
    int readReg(int index, uint32_t &value);
    int writeReg(int index, uint32_t value);

    // One probe-library call's worth of time; a running core executes up to the configured
    // instructions per probe call.
    void step();
    // Runs the core for up to `instructions` (tests).
    void runInstructions(uint64_t instructions);
    uint64_t ticks() const { return m_ticks; }
    void setInstructionsPerProbeCall(uint32_t n) { m_config.instructionsPerProbeCall = n; }

    // Raises a non-maskable interrupt on the running core.
    void raiseNmi();

    // Debug lock, as set by the lock-bits page at the last reset; the kit's unlock erases
    // main flash and the lock-bits page and lifts it.
    bool debugLocked() const { return m_debugLocked; }
    void debugUnlock();

    SimFlashController &flashController() { return m_flash; }
    SimNorFlash *norFlash() { return m_nor.get(); }
    uint32_t watchdogCtrl() const { return m_wdogCtrl; }
    uint32_t ramPowerDown() const { return m_ramPowerDown; }

    // Why the display controller's frame buffer cannot be placed as the configuration says (it needs a
    // target with the controller, and room in RAM or in one external bank beside the board controller and
    // the NOR flash); empty when it can, or when there is none.
    static QString displayProblem(const SimTargetConfig &config);

    // Persistent memories (main flash, user page, lock bits, NOR flash) in a folder, saved together, in
    // files named flash<tag>.bin, userpage<tag>.bin, lockbits<tag>.bin and nor<tag>.bin. A folder without
    // any of their files leaves the memories as they are, unless `required`; a file missing beside the
    // others, a file that is not regular or one of the wrong size refuses the whole folder before any
    // memory changes.
    bool load(const QString &folder, QString *error = nullptr, const QString &tag = QString(), bool required = false);
    bool save(const QString &folder, QString *error = nullptr);
    // The files save() writes into the folder, with their contents, for a caller that saves them along
    // with files of its own.
    std::vector<util::FileContent> stateFileContents(const QString &folder, const QString &tag = QString());
    // The names of those files (without folder), in the same order.
    QStringList stateFileNames(const QString &tag = QString());

    // For the emulator's callbacks.
    struct MmioRegion
    {
        SimTarget *target;
        uint32_t base;
    };
    uint32_t ioRead(uint32_t address, unsigned size);
    void ioWrite(uint32_t address, unsigned size, uint32_t value);
    void onInstruction();

private:
    enum class Kind { None, Flash, Ram, Display, UserPage, LockBits, DevInfo, Io };
    struct Span
    {
        Kind kind;
        uint8_t *bytes;     // plain memory, else null
        uint32_t available; // bytes from the address to the end of the region
    };

    struct StateFile
    {
        const char *name; // without the tag and ".bin"
        uint8_t *bytes;
        uint32_t size;
    };
    std::vector<StateFile> stateFiles();

    Span locate(uint32_t address);
    int access(uint32_t address, uint8_t *data, uint32_t length, bool write);
    bool cpuRead32(uint32_t address, uint32_t &value);
    bool cpuWrite32(uint32_t address, uint32_t value);
    void mapMemory();
    void placeFrameBuffer();
    void runSlice(uint64_t instructions);
    bool runUntilStop();
    uint32_t ramBlockBytes() const;
    bool ramBlockOff(uint32_t block) const;
    void applyRamPowerDown();
    void takeException(unsigned number);
    void enterLockup();
    void systemReset(bool haltAfter);
    void resetCore();
    uint32_t reg(int ucReg) const;
    void setReg(int ucReg, uint32_t value);
    bool ebiBankReady(unsigned bank) const;
    uint32_t norRead(uint32_t offset, unsigned size);
    void norWrite(uint32_t offset, unsigned size, uint32_t value);
    uint32_t scsRead(uint32_t address);
    uint32_t internalRead(uint32_t word);

    SimTargetConfig m_config;
    uc_struct *m_uc = nullptr;
    SimFlashController m_flash;
    std::unique_ptr<SimNorFlash> m_nor;
    std::vector<uint8_t> m_ram;
    std::vector<uint8_t> m_devInfo;
    // External memory holding the frame buffer, whole 4 KiB units from displayBase_; empty when the frame
    // buffer lies in RAM or there is none.
    std::vector<uint8_t> m_display;
    uint32_t m_displayBase = 0;
    std::array<MmioRegion, 10> m_regions{};

    CoreState m_state = CoreState::Halted;
    bool m_debugLocked = false;
    uint64_t m_ticks = 0;
    uint64_t m_sliceEnd = 0;
    bool m_emulating = false;
    bool m_busFault = false;
    bool m_resetRequested = false;
    bool m_ramPowerChanged = false;
    uint32_t m_dirtyLow = UINT32_MAX;
    uint32_t m_dirtyHigh = 0;

    uint32_t m_vtor = 0;
    uint32_t m_wdogCtrl = 0;
    uint64_t m_wdogCount = 0;
    uint32_t m_ramPowerDown = 0;
    uint16_t m_boardBusConfig = 0;
    std::map<uint32_t, uint32_t> m_plainRegisters;
};
