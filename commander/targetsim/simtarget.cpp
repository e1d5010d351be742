/*
 * Runs the emulated microcontroller: Unicorn executes Thumb code on host arrays, while peripheral
 * registers, the board controller and the NOR flash are served by ioRead() and ioWrite(). Time is
 * m_ticks, raised once per instruction by the code hook, and flash, NOR and watchdog measure
 * against it. step() and runInstructions() go through runSlice() to runUntilStop(), which acts on
 * faults, resets and power changes once the engine has stopped. The debugger's memory calls take a
 * second path, access() and locate(), which must agree with the emulator's mapping.
 */
#include "simtarget.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unicorn/unicorn.h>

#include "loader_abi.h"
#include "simdisplay.h"
#include "util/exceptions.h"

namespace {

constexpr uint32_t kRamBase = 0x20000000u;
constexpr uint32_t kRegionSize = 0x1000u;
// An odd address is never an instruction address: the emulator runs until stopped.
constexpr uint64_t kNoExit = 0xFFFFFFFFu;

constexpr uint32_t kGpioBase = GPIO_BASE;
constexpr uint32_t kEbiBase = 0x40008000u;
constexpr uint32_t kWdogBase = 0x40088000u;
constexpr uint32_t kMscBase = 0x400C0000u;
constexpr uint32_t kEmuBase = 0x400C6000u;
constexpr uint32_t kCmuBase = 0x400C8000u;
constexpr uint32_t kScsBase = 0xE000E000u;
constexpr uint32_t kRomTableBase = 0xE00FF000u;

constexpr uint32_t kCpuId = 0x412FC231u; // Cortex-M3 r2p1
// Cortex-M cores execute Thumb code only, so this bit has to be set in any xPSR that code runs
// with.
constexpr uint32_t kXpsrThumb = 1u << 24;
// Put in LR on exception entry; branching to it makes the core unstack the frame from the main
// stack and go on in thread mode.
constexpr uint32_t kExcReturnThreadMsp = 0xFFFFFFF9u;
constexpr uint32_t kLockupAddress = 0xFFFFFFFEu;
constexpr unsigned kNmi = 2;
constexpr unsigned kHardFault = 3;

bool isDisplayRegister(uint32_t word)
{
    return word == EBI_TFTCTRL || word == EBI_TFTFRAMEBASE || word == EBI_TFTSTRIDE || word == EBI_TFTSIZE;
}

// Unicorn maps and protects memory in whole 4 KiB pages, so sizes are rounded up: 0x1001 becomes
// 0x2000.
uint32_t roundToRegion(uint32_t bytes) { return (bytes + kRegionSize - 1) / kRegionSize * kRegionSize; }

void codeHook(uc_engine *, uint64_t, uint32_t, void *user) { static_cast<SimTarget *>(user)->onInstruction(); }

// The engine passes an offset within the mapped region; the region record supplies the base that
// turns it back into a bus address.
uint64_t mmioRead(uc_engine *, uint64_t offset, unsigned size, void *user)
{
    auto *region = static_cast<SimTarget::MmioRegion *>(user);
    return region->target->ioRead(region->base + static_cast<uint32_t>(offset), size);
}

void mmioWrite(uc_engine *, uint64_t offset, unsigned size, uint64_t value, void *user)
{
    auto *region = static_cast<SimTarget::MmioRegion *>(user);
    region->target->ioWrite(region->base + static_cast<uint32_t>(offset), size, static_cast<uint32_t>(value));
}

void putWord(std::vector<uint8_t> &bytes, uint32_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

uint32_t getWord(const std::vector<uint8_t> &bytes, uint32_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace

SimTarget::SimTarget(const SimTargetConfig &config) :
    m_config(config), m_flash(config), m_ram(roundToRegion(std::max<uint32_t>(config.ramBytes(), 1)), 0),
    m_devInfo(kRegionSize, 0xFF)
{
    // Without the chip m_nor stays null, and the code that touches bank 3 tests for that.
    if (m_config.norPresent)
        m_nor =
            std::make_unique<SimNorFlash>(m_config.norSizeBytes, m_config.norSectorBytes, m_config.norWriteBufferBytes,
                                          m_config.norProgramTicks, m_config.norSectorEraseTicks);

    const uint32_t devinfo = DEVINFO_PAGE_ADDRESS;
    putWord(m_devInfo, DEVINFO_UNIQUE_LOW - devinfo, static_cast<uint32_t>(m_config.uniqueId));
    putWord(m_devInfo, DEVINFO_UNIQUE_HIGH - devinfo, static_cast<uint32_t>(m_config.uniqueId >> 32));
    // Production revisions up to 4 keep the flash size in the upper half, later ones in the lower.
    uint32_t sizes = m_config.productionRevision <= 4 ? (m_config.flashKb << 16) | (m_config.ramKb & 0xFFFFu)
                                                      : (m_config.ramKb << 16) | (m_config.flashKb & 0xFFFFu);
    // An explicit memorySizesWord wins over the computed value. For 1024 KB of flash and 128 KB of
    // RAM the computed word is 0x04000080 up to revision 4 and 0x00800400 after it.
    putWord(m_devInfo, DEVINFO_MEMORY_SIZES - devinfo, m_config.memorySizesWord.value_or(sizes));
    putWord(m_devInfo, DEVINFO_PART - devinfo,
            m_config.partNumber | (uint32_t(m_config.family) << 16) | (uint32_t(m_config.productionRevision) << 24));

    // Widens one range that covers all flash changes since the last run; runUntilStop() discards
    // the translated code in it. The callback keeps `this`, as do the emulator hooks, so the
    // object must stay where it is.
    m_flash.m_onChanged = [this](uint32_t address, uint32_t length) {
        if (address < m_flash.mainFlash().size()) {
            m_dirtyLow = std::min(m_dirtyLow, address);
            m_dirtyHigh = std::max(m_dirtyHigh, address + length);
        }
    };
    // The order matters: the display memory must exist before it is mapped, and the reset writes
    // registers of an engine that mapMemory() opens.
    placeFrameBuffer();
    mapMemory();
    systemReset(false);
}

// Returns an empty string when the configuration is usable, which includes having no active frame
// buffer at all.
QString SimTarget::displayProblem(const SimTargetConfig &config)
{
    if (!config.hasDisplayController()) {
        if (config.tftControl || config.tftFrameBase || config.tftStride || config.tftSize)
            return QStringLiteral("family %1 has no display controller (families 72, 74 and 75 have one)")
                .arg(config.family);
        return QString();
    }
    const std::optional<simdisplay::FrameBuffer> buffer =
        simdisplay::frameBuffer(config.tftControl, config.tftFrameBase, config.tftStride, config.tftSize);
    if (!buffer)
        return QString();
    // The limits are 64 bits wide so that a buffer reaching the top of the address space does not
    // wrap to a small end address.
    const uint64_t begin = buffer->address;
    const uint64_t end = begin + buffer->bytes();
    if (begin >= kRamBase && end <= uint64_t(kRamBase) + config.ramBytes())
        return QString();
    // The ranges exclude their ends, so a buffer that starts exactly where the other range stops
    // does not overlap it.
    const auto overlaps = [begin, end](uint64_t base, uint64_t size) { return begin < base + size && base < end; };
    bool fits = false;
    for (uint64_t bank = EBI_BANK0_BASE; bank <= EBI_BANK3_BASE; bank += EBI_BANK_SIZE)
        fits = fits || (begin >= bank && end <= bank + EBI_BANK_SIZE);
    // The first 4 KiB of bank 0 belong to the board controller's registers, and the start of bank
    // 3 to the NOR flash if there is one.
    if (fits && !overlaps(EBI_BANK0_BASE, kRegionSize) &&
        !(config.norPresent && overlaps(EBI_BANK3_BASE, config.norSizeBytes)))
        return QString();
    return QStringLiteral("the frame buffer at 0x%1 (%2 bytes) lies neither in RAM nor in a free part of one "
                          "external bank")
        .arg(buffer->address, 8, 16, QLatin1Char('0'))
        .arg(buffer->bytes());
}

// Leaves m_display empty when there is nothing to show, when the configuration has a problem, or
// when the buffer lies in RAM; mapMemory() and locate() then skip it.
void SimTarget::placeFrameBuffer()
{
    if (!displayProblem(m_config).isEmpty())
        return;
    const std::optional<simdisplay::FrameBuffer> buffer =
        simdisplay::frameBuffer(m_config.tftControl, m_config.tftFrameBase, m_config.tftStride, m_config.tftSize);
    if (!buffer)
        return;
    // RAM is mapped anyway, so the pattern is drawn straight into it. displayProblem() has already
    // made sure that the end fits too.
    if (buffer->address >= kRamBase && buffer->address - kRamBase < m_config.ramBytes()) {
        simdisplay::drawPattern(*buffer, m_ram.data() + (buffer->address - kRamBase));
        return;
    }
    // Mapping needs a page-aligned start, so the block begins at the page below the buffer. A
    // buffer 0x200 bytes into its page and 0x1000 long needs 0x1200 bytes, rounded to 0x2000.
    m_displayBase = buffer->address / kRegionSize * kRegionSize;
    m_display.assign(roundToRegion(static_cast<uint32_t>(buffer->address - m_displayBase + buffer->bytes())), 0);
    simdisplay::drawPattern(*buffer, m_display.data() + (buffer->address - m_displayBase));
}

SimTarget::~SimTarget()
{
    // The engine is closed before the member arrays it maps are destroyed.
    if (m_uc)
        uc_close(m_uc);
}

// The arrays are mapped by pointer, so the CPU and this class work on the same bytes without
// copying. They must not be resized or reallocated afterwards.
void SimTarget::mapMemory()
{
    uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &m_uc);
    // The model has to be chosen before the first mapping sets up the engine.
    uc_ctl_set_cpu_model(m_uc, UC_CPU_ARM_CORTEX_M3);

    // Mapped without write permission: a CPU store to flash ends in a hard fault, and contents
    // change through the flash controller instead.
    uc_mem_map_ptr(m_uc, 0, m_flash.mainFlash().size(), UC_PROT_READ | UC_PROT_EXEC, m_flash.mainFlash().data());
    uc_mem_map_ptr(m_uc, kRamBase, m_ram.size(), UC_PROT_ALL, m_ram.data());
    uc_mem_map_ptr(m_uc, USER_PAGE_ADDRESS, m_flash.userPage().size(), UC_PROT_READ, m_flash.userPage().data());
    uc_mem_map_ptr(m_uc, LOCKBITS_PAGE_ADDRESS, m_flash.lockBits().size(), UC_PROT_READ, m_flash.lockBits().data());
    uc_mem_map_ptr(m_uc, DEVINFO_PAGE_ADDRESS, m_devInfo.size(), UC_PROT_READ, m_devInfo.data());
    if (!m_display.empty())
        uc_mem_map_ptr(m_uc, m_displayBase, m_display.size(), UC_PROT_READ | UC_PROT_WRITE, m_display.data());

    const uint32_t io[] = {kGpioBase, kEbiBase, kWdogBase,     kMscBase,      kEmuBase,
                           kCmuBase,  kScsBase, kRomTableBase, EBI_BANK0_BASE};
    size_t n = 0;
    for (uint32_t base : io) {
        // The hooks keep the address of this entry, so m_regions must not move while the engine is
        // open.
        m_regions[n] = {this, base};
        uc_mmio_map(m_uc, base, kRegionSize, mmioRead, &m_regions[n], mmioWrite, &m_regions[n]);
        ++n;
    }
    if (m_nor) {
        m_regions[n] = {this, EBI_BANK3_BASE};
        uc_mmio_map(m_uc, EBI_BANK3_BASE, roundToRegion(m_nor->size()), mmioRead, &m_regions[n], mmioWrite,
                    &m_regions[n]);
    }

    uc_hook hook;
    // A begin above the end, here 1 and 0, tells Unicorn to call the hook for every address.
    uc_hook_add(m_uc, &hook, UC_HOOK_CODE, reinterpret_cast<void *>(codeHook), this, 1, 0);
}

// ---- registers ----

uint32_t SimTarget::reg(int ucReg) const
{
    uint32_t value = 0;
    uc_reg_read(m_uc, ucReg, &value);
    return value;
}

void SimTarget::setReg(int ucReg, uint32_t value) { uc_reg_write(m_uc, ucReg, &value); }

int SimTarget::readReg(int index, uint32_t &value)
{
    // Registers can be read while halted or in lockup, but not while running or with debug access
    // locked.
    if (m_debugLocked || m_state == CoreState::Running)
        return -1;
    // Relies on Unicorn numbering R0 to R12 consecutively.
    if (index >= 0 && index <= 12) {
        value = reg(UC_ARM_REG_R0 + index);
        return 0;
    }
    switch (index) {
    case RegSp: value = reg(UC_ARM_REG_SP); return 0;
    case RegLr: value = reg(UC_ARM_REG_LR); return 0;
    case RegPc: value = reg(UC_ARM_REG_PC) & ~1u; return 0;
    case RegXpsr: value = reg(UC_ARM_REG_XPSR); return 0;
    case RegMsp: value = reg(UC_ARM_REG_MSP); return 0;
    case RegPsp: value = reg(UC_ARM_REG_PSP); return 0;
    case RegSpecial:
        // Packs four registers into one word, CONTROL on top and PRIMASK at the bottom: CONTROL 2
        // with PRIMASK 1 reads as 0x02000001. writeReg() unpacks the same layout.
        value = ((reg(UC_ARM_REG_CONTROL) & 3u) << 24) | ((reg(UC_ARM_REG_FAULTMASK) & 1u) << 16) |
                ((reg(UC_ARM_REG_BASEPRI) & 0xFFu) << 8) | (reg(UC_ARM_REG_PRIMASK) & 1u);
        return 0;
    default: return -1;
    }
}

int SimTarget::writeReg(int index, uint32_t value)
{
    if (m_debugLocked || m_state == CoreState::Running)
        return -1;
    if (index >= 0 && index <= 12) {
        setReg(UC_ARM_REG_R0 + index, value);
        return 0;
    }
    switch (index) {
    case RegSp: setReg(UC_ARM_REG_SP, value); return 0;
    case RegLr: setReg(UC_ARM_REG_LR, value); return 0;
    case RegPc:
        // The debugger's PC has no Thumb bit; a Thumb address written here means the same place.
        setReg(UC_ARM_REG_PC, value & ~1u);
        // A new PC replaces the lockup address, so the core counts as halted and can be started
        // again.
        if (m_state == CoreState::Lockup)
            m_state = CoreState::Halted;
        return 0;
    case RegXpsr: setReg(UC_ARM_REG_XPSR, value); return 0;
    case RegMsp: setReg(UC_ARM_REG_MSP, value); return 0;
    case RegPsp: setReg(UC_ARM_REG_PSP, value); return 0;
    case RegSpecial:
        setReg(UC_ARM_REG_PRIMASK, value & 1u);
        setReg(UC_ARM_REG_BASEPRI, (value >> 8) & 0xFFu);
        setReg(UC_ARM_REG_FAULTMASK, (value >> 16) & 1u);
        setReg(UC_ARM_REG_CONTROL, (value >> 24) & 3u);
        return 0;
    default: return -1;
    }
}

// ---- core control ----

int SimTarget::halt()
{
    if (m_debugLocked)
        return -1;
    // Changing the state is enough: instructions run only inside runSlice(), so between calls the
    // core already stands at an instruction boundary.
    if (m_state == CoreState::Running)
        m_state = CoreState::Halted;
    else if (m_state == CoreState::Lockup)
        m_state = CoreState::Halted;
    return 0;
}

int SimTarget::go()
{
    if (m_debugLocked)
        return -1;
    // A core in lockup is not started, yet the call still reports success.
    if (m_state == CoreState::Halted)
        m_state = CoreState::Running;
    return 0;
}

int SimTarget::goIntDis()
{
    if (m_debugLocked)
        return -1;
    // PRIMASK stays set after the core stops again. It does not hold back takeException(), which
    // does not look at it.
    setReg(UC_ARM_REG_PRIMASK, 1);
    return go();
}

int SimTarget::reset(int type)
{
    // With debug access locked, a core-only request turns into a full system reset.
    if (type == ResetCoreOnly && !m_debugLocked) {
        resetCore();
        m_state = CoreState::Halted;
        return 0;
    }
    systemReset(true);
    return 0;
}

// Loads the start state from the vector table at address 0 of flash, whatever m_vtor holds. Flash,
// RAM and peripherals are left alone.
void SimTarget::resetCore()
{
    for (int r = UC_ARM_REG_R0; r <= UC_ARM_REG_R12; ++r)
        setReg(r, 0);
    setReg(UC_ARM_REG_PRIMASK, 0);
    setReg(UC_ARM_REG_BASEPRI, 0);
    setReg(UC_ARM_REG_FAULTMASK, 0);
    // Cleared before the stack pointers are written, so that SP means the main stack.
    setReg(UC_ARM_REG_CONTROL, 0);
    setReg(UC_ARM_REG_XPSR, kXpsrThumb);
    setReg(UC_ARM_REG_LR, 0xFFFFFFFFu);
    setReg(UC_ARM_REG_MSP, getWord(m_flash.mainFlash(), 0) & ~3u);
    setReg(UC_ARM_REG_SP, getWord(m_flash.mainFlash(), 0) & ~3u);
    // The Thumb bit is removed because PC is kept without it; runUntilStop() adds it back when
    // starting.
    setReg(UC_ARM_REG_PC, getWord(m_flash.mainFlash(), 4) & ~1u);
}

// Resets peripherals, lock state and core, while m_ticks runs on and RAM keeps its contents except
// in blocks switched off below. The core ends up halted only if that was asked for and debug
// access is open.
void SimTarget::systemReset(bool haltAfter)
{
    m_flash.reset();
    m_flash.update(m_ticks);
    m_wdogCtrl = 0;
    m_wdogCount = 0;
    m_ramPowerDown = 0;
    m_plainRegisters.clear();
    // The display registers come back with their configured values, as if the application had
    // already set up the picture.
    if (m_config.hasDisplayController()) {
        m_plainRegisters[EBI_TFTCTRL] = m_config.tftControl;
        m_plainRegisters[EBI_TFTFRAMEBASE] = m_config.tftFrameBase;
        m_plainRegisters[EBI_TFTSTRIDE] = m_config.tftStride;
        m_plainRegisters[EBI_TFTSIZE] = m_config.tftSize;
    }
    m_vtor = 0;
    m_busFault = m_resetRequested = m_ramPowerChanged = false;
    if (m_nor)
        m_nor->resetMode();
    // The lock word is looked at here and not when it is programmed, so clearing it locks the
    // debugger out from the next reset on.
    m_debugLocked = m_flash.debugLockWordCleared();
    // The application in flash runs for a moment before a debugger can stop it.
    if (getWord(m_flash.mainFlash(), 0) != 0xFFFFFFFFu) {
        // An erased first word means there is no application, and then the watchdog and RAM power
        // keep their reset values.
        m_wdogCtrl = m_config.applicationWatchdogCtrl;
        m_ramPowerDown = m_config.applicationRamPowerDown & 7u;
    }
    // Also needed when no block is off, because it reopens the blocks that were off before the
    // reset.
    applyRamPowerDown();
    resetCore();
    m_state = (haltAfter && !m_debugLocked) ? CoreState::Halted : CoreState::Running;
}

// The erase has to come first: it sets the lock word back to ones, so the reset that follows finds
// debug access open.
void SimTarget::debugUnlock()
{
    m_flash.massErase();
    systemReset(true);
}

// Parks the core: runSlice() and raiseNmi() do nothing in this state. A halt, a reset or a new PC
// from the debugger ends it.
void SimTarget::enterLockup()
{
    m_state = CoreState::Lockup;
    setReg(UC_ARM_REG_PC, kLockupAddress);
}

// Does the exception entry by hand: saves eight registers on the current stack, then points PC at
// the handler from the vector table. If the stack cannot be written or the vector is unusable, the
// core locks up.
void SimTarget::takeException(unsigned number)
{
    // The low nine bits hold the number of the exception being handled, 0 in thread mode.
    uint32_t active = reg(UC_ARM_REG_XPSR) & 0x1FFu;
    if (number == kNmi && active == kNmi)
        return; // already in the NMI handler
    if (number == kHardFault && (active == kHardFault || active == kNmi))
        return enterLockup(); // a fault inside a fault handler locks the core up
    uint32_t sp = reg(UC_ARM_REG_SP);
    uint32_t xpsr = reg(UC_ARM_REG_XPSR);
    // The frame must start on an 8-byte boundary. From SP 0x20001004 it goes to 0x20000FE0, and
    // bit 9 of the saved xPSR records the 4 bytes of padding so that the return can undo them.
    uint32_t frame = (sp - 32u) & ~7u;
    if (sp & 4u)
        xpsr |= 1u << 9;
    const uint32_t words[8] = {reg(UC_ARM_REG_R0),  reg(UC_ARM_REG_R1), reg(UC_ARM_REG_R2),       reg(UC_ARM_REG_R3),
                               reg(UC_ARM_REG_R12), reg(UC_ARM_REG_LR), reg(UC_ARM_REG_PC) & ~1u, xpsr};
    for (unsigned i = 0; i < 8; ++i) {
        if (!cpuWrite32(frame + 4 * i, words[i]))
            return enterLockup();
    }
    uint32_t handler = 0;
    // An even vector has no Thumb bit and cannot be executed on this core.
    if (!cpuRead32(m_vtor + 4 * number, handler) || !(handler & 1u))
        return enterLockup();
    setReg(UC_ARM_REG_SP, frame);
    setReg(UC_ARM_REG_LR, kExcReturnThreadMsp);
    // The number stored here is what the nesting tests above read on the next exception.
    setReg(UC_ARM_REG_XPSR, kXpsrThumb | number);
    setReg(UC_ARM_REG_PC, handler & ~1u);
    if (m_state == CoreState::Lockup)
        m_state = CoreState::Running;
}

void SimTarget::raiseNmi()
{
    if (m_state != CoreState::Lockup)
        takeException(kNmi);
}

// Counting here keeps m_ticks current in the middle of a slice, so a program that polls a busy
// flag sees time pass.
void SimTarget::onInstruction()
{
    // Called before each instruction; a stop here keeps this one from running.
    if (m_ticks >= m_sliceEnd) {
        uc_emu_stop(m_uc);
        return;
    }
    ++m_ticks;
}

// Runs at most this many instructions, fewer if the core halts, locks up or is reset on the way.
void SimTarget::runSlice(uint64_t instructions)
{
    if (m_state != CoreState::Running || instructions == 0)
        return;
    m_sliceEnd = m_ticks + instructions;
    // An exception entry continues the slice in its handler.
    while (m_state == CoreState::Running && m_ticks < m_sliceEnd && runUntilStop()) {
    }
    // Finishes flash work that is due even if the program did not look at the controller.
    m_flash.update(m_ticks);
}

// Runs the engine once and handles the reason it stopped. True means a fault was taken and the
// slice may go on in the handler; the end of the slice, a breakpoint or a reset gives false.
bool SimTarget::runUntilStop()
{
    if (m_dirtyLow < m_dirtyHigh) {
        // Translated code of changed flash must not be run again.
        uc_ctl_remove_cache(m_uc, uint64_t(m_dirtyLow), uint64_t(m_dirtyHigh));
        // Low above high marks an empty range, which the first change then replaces.
        m_dirtyLow = UINT32_MAX;
        m_dirtyHigh = 0;
    }
    uint64_t start = m_ticks;
    m_busFault = false;
    uint32_t pc = reg(UC_ARM_REG_PC);
    m_emulating = true;
    // Bit 0 of the start address selects Thumb state. No time or instruction limit is given, so a
    // normal stop comes from the hooks.
    uc_err err = uc_emu_start(m_uc, pc | 1u, kNoExit, 0, 0);
    m_emulating = false;
    if (m_ticks == start)
        ++m_ticks; // a faulting first instruction still takes time

    if (m_wdogCtrl & WDOG_CTRL_EN) {
        // Ticks are added when the engine has stopped, so the watchdog acts at the end of a run
        // and not on the exact tick.
        m_wdogCount += m_ticks - start;
        if (m_wdogCount >= m_config.watchdogPeriodTicks) {
            systemReset(false);
            return false;
        }
    }
    if (m_resetRequested) {
        systemReset(false);
        return false;
    }
    // Changing page protection waits until the engine has stopped; ioWrite() only sets the flag
    // during emulation.
    if (m_ramPowerChanged) {
        m_ramPowerChanged = false;
        applyRamPowerDown();
    }
    bool fault = false;
    if (err == UC_ERR_EXCEPTION) {
        // Breakpoints and other exceptions arrive under the same error code, so the instruction
        // itself is read to tell them apart. If it cannot be read, it counts as a fault.
        uint16_t insn = 0;
        uint32_t at = reg(UC_ARM_REG_PC) & ~1u;
        if (uc_mem_read(m_uc, at, &insn, 2) == UC_ERR_OK && (insn & 0xFF00u) == 0xBE00u)
            m_state = CoreState::Halted; // BKPT stops the core for the debugger
        else
            fault = true;
    } else if (err != UC_ERR_OK || m_busFault) {
        // Peripheral hooks cannot return an error to the engine, so they set m_busFault and stop
        // it; that case is caught here.
        fault = true;
    }
    m_busFault = false;
    if (fault)
        takeException(kHardFault);
    return fault;
}

// Advances the target by one probe call. Time moves on even when the core is halted, so flash
// operations still finish while a debugger polls.
void SimTarget::step()
{
    uint64_t start = m_ticks;
    if (m_state == CoreState::Running)
        runSlice(m_config.instructionsPerProbeCall);
    // A minimum, not an addition: if the core ran 300 ticks and a call takes 1000, time ends 1000
    // after the start.
    if (m_ticks - start < m_config.ticksPerProbeCall)
        m_ticks = start + m_config.ticksPerProbeCall;
    m_flash.update(m_ticks);
}

// Works in slices of about a million instructions and returns early once the core is no longer
// running.
void SimTarget::runInstructions(uint64_t instructions)
{
    uint64_t end = m_ticks + instructions;
    while (m_state == CoreState::Running && m_ticks < end)
        runSlice(std::min<uint64_t>(end - m_ticks, 1u << 20));
}

// ---- memory map ----

uint32_t SimTarget::ramBlockBytes() const { return std::max<uint32_t>(m_config.ramBytes() / 4, 1); }

// Power-down bit 0 switches off the top quarter of RAM, bit 1 the one below, bit 2 the second;
// the first quarter always stays on.
bool SimTarget::ramBlockOff(uint32_t block) const
{
    // A mask of 1 switches off block 3, a mask of 4 block 1, and 3 the upper two.
    return block >= 1 && block <= 3 && (m_ramPowerDown & (1u << (3 - block)));
}

void SimTarget::applyRamPowerDown()
{
    const uint32_t block = ramBlockBytes();
    // Everything is opened first, so blocks that are powered again become accessible before the
    // others are closed.
    uc_mem_protect(m_uc, kRamBase, m_ram.size(), UC_PROT_ALL);
    for (uint32_t b = 1; b < 4; ++b) {
        if (!ramBlockOff(b))
            continue;
        uint32_t begin = b * block;
        uint32_t end = std::min<uint32_t>((b + 1) * block, m_config.ramBytes());
        std::fill(m_ram.begin() + begin, m_ram.begin() + end, 0); // contents are lost
        // The emulator protects whole 4 KiB units: the part of the block they cover.
        uint32_t first = roundToRegion(begin);
        // The start is rounded up and the end down, so that a neighbouring block is not cut off.
        // With 6 KiB blocks, block 1 covers 0x1800 to 0x3000 and is protected from 0x2000 on.
        uint32_t last = b == 3 ? static_cast<uint32_t>(m_ram.size()) : end / kRegionSize * kRegionSize;
        if (first < last)
            uc_mem_protect(m_uc, kRamBase + first, last - first, UC_PROT_NONE);
    }
}

// Finds what lies at an address and how many bytes follow in the same piece, so that access() can
// go piece by piece. Registers have no host pointer, and unmapped addresses report a length of 0.
SimTarget::Span SimTarget::locate(uint32_t address)
{
    auto inside = [address](uint32_t base, uint32_t size) { return address >= base && address - base < size; };
    if (inside(0, m_flash.flashBytes()))
        return {Kind::Flash, m_flash.mainFlash().data() + address, m_flash.flashBytes() - address};
    if (inside(kRamBase, m_config.ramBytes())) {
        uint32_t offset = address - kRamBase;
        uint32_t block = ramBlockBytes();
        // Decides by the exact block limits, so it also refuses the edges that page-wise
        // protection leaves open to the CPU.
        if (ramBlockOff(offset / block))
            return {Kind::None, nullptr, 0};
        // A piece ends at its block, which makes the next block's power state be checked in turn.
        // With 32 KiB blocks, offset 0x7F00 has 0x100 bytes available.
        return {Kind::Ram, m_ram.data() + offset, std::min(m_config.ramBytes(), (offset / block + 1) * block) - offset};
    }
    if (inside(USER_PAGE_ADDRESS, m_flash.pageSize()))
        return {Kind::UserPage, m_flash.userPage().data() + (address - USER_PAGE_ADDRESS),
                m_flash.pageSize() - (address - USER_PAGE_ADDRESS)};
    if (inside(LOCKBITS_PAGE_ADDRESS, m_flash.pageSize()))
        return {Kind::LockBits, m_flash.lockBits().data() + (address - LOCKBITS_PAGE_ADDRESS),
                m_flash.pageSize() - (address - LOCKBITS_PAGE_ADDRESS)};
    if (!m_display.empty() && inside(m_displayBase, static_cast<uint32_t>(m_display.size())))
        return {Kind::Display, m_display.data() + (address - m_displayBase),
                static_cast<uint32_t>(m_display.size()) - (address - m_displayBase)};
    if (inside(DEVINFO_PAGE_ADDRESS, kRegionSize))
        return {Kind::DevInfo, m_devInfo.data() + (address - DEVINFO_PAGE_ADDRESS),
                kRegionSize - (address - DEVINFO_PAGE_ADDRESS)};
    for (const MmioRegion &region : m_regions) {
        // Entries without a target are unused slots, as the one for the NOR flash is when there is
        // no chip.
        if (!region.target)
            continue;
        uint32_t size = region.base == EBI_BANK3_BASE && m_nor ? m_nor->size() : kRegionSize;
        if (inside(region.base, size))
            return {Kind::Io, nullptr, size - (address - region.base)};
    }
    return {Kind::None, nullptr, 0};
}

bool SimTarget::ebiBankReady(unsigned bank) const
{
    auto value = [this](uint32_t address) {
        auto it = m_plainRegisters.find(address);
        return it == m_plainRegisters.end() ? 0u : it->second;
    };
    // The external bus needs its clock and the bank's enable bit; registers not written since the
    // reset count as 0. Callers turn a false result into a bus fault.
    return (value(CMU_HFCORECLKEN0) & CMU_HFCORECLKEN0_EBI) && (value(EBI_CTRL) & (EBI_CTRL_BANK0EN << bank));
}

uint32_t SimTarget::norRead(uint32_t offset, unsigned size)
{
    // Until the board controller connects the bus, the chip does not drive the lines and reads
    // give all ones.
    if (m_boardBusConfig != BC_BUS_CONFIG_EBI)
        return size == 4 ? 0xFFFFFFFFu : (size == 2 ? 0xFFFFu : 0xFFu);
    // A word is two halfword cycles on the 16-bit bus, low half first, so during a busy period the
    // toggle bit changes twice.
    if (size == 4)
        return m_nor->read16(offset, m_ticks) | (uint32_t(m_nor->read16(offset + 2, m_ticks)) << 16);
    uint16_t half = m_nor->read16(offset & ~1u, m_ticks);
    return size == 2 ? half : (offset & 1u ? half >> 8 : half & 0xFFu);
}

void SimTarget::norWrite(uint32_t offset, unsigned size, uint32_t value)
{
    // Byte writes are dropped, as the chip model takes halfwords only.
    if (m_boardBusConfig != BC_BUS_CONFIG_EBI || size == 1)
        return;
    m_nor->write16(offset, static_cast<uint16_t>(value), m_ticks);
    if (size == 4)
        m_nor->write16(offset + 2, static_cast<uint16_t>(value >> 16), m_ticks);
}

uint32_t SimTarget::scsRead(uint32_t address)
{
    switch (address) {
    case 0xE000ED00u: return kCpuId;
    case SCB_VTOR: return m_vtor;
    case 0xE000ED0Cu: return 0xFA050000u;
    default: return 0;
    }
}

// Serves both the emulated CPU and access(). An access to a disabled bank returns 0 and sets
// m_busFault for the caller to check.
uint32_t SimTarget::ioRead(uint32_t address, unsigned size)
{
    uint32_t value = 0;
    if (m_nor && address >= EBI_BANK3_BASE && address - EBI_BANK3_BASE < m_nor->size()) {
        if (!ebiBankReady(3))
            m_busFault = true;
        else
            value = norRead(address - EBI_BANK3_BASE, size);
    } else if (address >= EBI_BANK0_BASE && address < EBI_BANK0_BASE + kRegionSize) {
        if (!ebiBankReady(0))
            m_busFault = true;
        else if ((address & ~1u) == BC_REG_ID)
            value = m_config.boardNumber;
        else if ((address & ~1u) == BC_REG_BUS_CONFIG)
            value = m_boardBusConfig;
    } else {
        value = internalRead(address & ~3u);
        // A byte read at offset 2 of 0x11223344 shifts by 16 and gives 0x22.
        if (size < 4)
            value = (value >> (8 * (address & 3u))) & (size == 2 ? 0xFFFFu : 0xFFu);
    }
    // The engine may be stopped only while it runs; a debugger access learns of the fault from the
    // flag.
    if (m_busFault && m_emulating)
        uc_emu_stop(m_uc);
    return value;
}

uint32_t SimTarget::internalRead(uint32_t word)
{
    if ((word & ~0xFFFu) == kMscBase)
        return m_flash.readRegister(word & 0xFFCu, m_ticks);
    if (word == WDOG_CTRL)
        return m_wdogCtrl;
    if (word == EMU_RAM_POWERDOWN)
        return m_ramPowerDown;
    if ((word & ~0xFFFu) == kScsBase)
        return scsRead(word);
    if ((word & ~0xFFFu) == kRomTableBase) {
        // Configured identification values replace the ones made from the revision. Offset 0xFE8
        // is entry 2.
        if (m_config.peripheralIds && (word & 0xFF0u) == 0xFE0)
            return (*m_config.peripheralIds)[((word & 0xFFCu) - 0xFE0) / 4];
        // The minor revision is split over two registers: 0x35 gives 0x30 at 0xFE8 and 0x50 at
        // 0xFEC.
        switch (word & 0xFFCu) {
        case 0xFE0: return m_config.revisionMajor & 0x3Fu;
        case 0xFE8: return m_config.revisionMinor & 0xF0u;
        case 0xFEC: return (m_config.revisionMinor & 0x0Fu) << 4;
        default: return 0;
        }
    }
    if (isDisplayRegister(word) && !m_config.hasDisplayController())
        return 0;
    // Registers without behaviour of their own return what was last written, or 0 if nothing was.
    auto it = m_plainRegisters.find(word);
    return it == m_plainRegisters.end() ? 0 : it->second;
}

void SimTarget::ioWrite(uint32_t address, unsigned size, uint32_t value)
{
    if (m_nor && address >= EBI_BANK3_BASE && address - EBI_BANK3_BASE < m_nor->size()) {
        if (!ebiBankReady(3))
            m_busFault = true;
        else
            norWrite(address - EBI_BANK3_BASE, size, value);
    } else if (address >= EBI_BANK0_BASE && address < EBI_BANK0_BASE + kRegionSize) {
        if (!ebiBankReady(0))
            m_busFault = true;
        else if ((address & ~1u) == BC_REG_BUS_CONFIG)
            m_boardBusConfig = static_cast<uint16_t>(value);
    } else {
        // Narrow writes to the internal registers merge into the word.
        uint32_t word = address & ~3u;
        if (size < 4) {
            // Writing halfword 0xBEEF at offset 2 over 0x11223344 gives 0xBEEF3344. The old value
            // comes from internalRead(), so registers that read as 0 get zeros in the other bytes.
            uint32_t shift = 8 * (address & 3u);
            uint32_t mask = (size == 2 ? 0xFFFFu : 0xFFu) << shift;
            uint32_t old = internalRead(word);
            value = (old & ~mask) | ((value << shift) & mask);
        }
        if ((word & ~0xFFFu) == kMscBase) {
            m_flash.writeRegister(word & 0xFFCu, value, m_ticks);
        } else if (word == WDOG_CTRL) {
            // Once the lock bit is set, the control register ignores writes until a system reset
            // clears it.
            if (!(m_wdogCtrl & WDOG_CTRL_LOCK)) {
                // Switching the watchdog on starts a fresh period; rewriting the register while it
                // is on does not feed it.
                if ((value & WDOG_CTRL_EN) && !(m_wdogCtrl & WDOG_CTRL_EN))
                    m_wdogCount = 0;
                m_wdogCtrl = value & 0x3FFFu;
            }
        } else if (word == WDOG_CMD) {
            if (value & 1u)
                m_wdogCount = 0;
        } else if (word == EMU_RAM_POWERDOWN) {
            // Blocks stay off until the next reset.
            m_ramPowerDown |= value & 7u;
            if (m_emulating)
                m_ramPowerChanged = true;
            else
                applyRamPowerDown();
        } else if ((word & ~0xFFFu) == kScsBase) {
            // The vector table base is cut to a multiple of 128 bytes. A reset request needs
            // 0x05FA in the upper half and bit 2, and is carried out by runUntilStop().
            if (word == SCB_VTOR)
                m_vtor = value & 0xFFFFFF80u;
            else if (word == 0xE000ED0Cu && (value >> 16) == 0x05FAu && (value & 4u))
                m_resetRequested = true;
        } else if ((word & ~0xFFFu) == kRomTableBase) {
            // read-only
        } else if (isDisplayRegister(word) && !m_config.hasDisplayController()) {
            // no display controller on this series
        } else {
            m_plainRegisters[word] = value;
        }
    }
    // Stops the engine so that runUntilStop() can act on the flag before more instructions run.
    if ((m_busFault || m_resetRequested || m_ramPowerChanged) && m_emulating)
        uc_emu_stop(m_uc);
}

// Copies between a buffer and the target's address space without asking about the debug lock,
// because exception entry uses it too. A read that fails part-way leaves the earlier bytes in the
// buffer.
int SimTarget::access(uint32_t address, uint8_t *data, uint32_t length, bool write)
{
    if (write) {
        // A write that would be refused part-way changes nothing.
        for (uint64_t a = address, end = uint64_t(address) + length; a < end;) {
            Span span = locate(static_cast<uint32_t>(a));
            if (span.kind != Kind::Ram && span.kind != Kind::Display && span.kind != Kind::Io)
                return -1;
            // Pieces accepted above have at least one byte, so the loop advances, and the 64-bit
            // counter lets it end at the top of the address space.
            a += span.available;
        }
    }
    while (length > 0) {
        Span span = locate(address);
        if (span.kind == Kind::None)
            return -1;
        if (span.kind == Kind::Io) {
            // Uses the widest aligned access that still fits: 7 bytes from an address ending in 2
            // become accesses of 2, 4 and 1.
            unsigned size = (address % 4 == 0 && length >= 4) ? 4 : (address % 2 == 0 && length >= 2) ? 2 : 1;
            uint32_t value = 0;
            // The flag is set aside so that a failure here shows up in the return value and is not
            // mistaken for a fault of the running program, nor hides one.
            bool savedFault = m_busFault;
            m_busFault = false;
            if (write) {
                std::memcpy(&value, data, size);
                ioWrite(address, size, value);
            } else {
                value = ioRead(address, size);
                std::memcpy(data, &value, size);
            }
            bool fault = m_busFault;
            m_busFault = savedFault;
            if (fault)
                return -1;
            address += size;
            data += size;
            length -= size;
            continue;
        }
        uint32_t n = std::min(length, span.available);
        if (write) {
            if (span.kind != Kind::Ram && span.kind != Kind::Display)
                return -1;
            std::memcpy(span.bytes, data, n);
            // The emulator does not see this write: code translated from the old bytes must not run again
            // (a loader uploaded over another one).
            uc_ctl_remove_cache(m_uc, uint64_t(address), uint64_t(address) + n);
        } else {
            // Operations that are due must land in the arrays before their bytes are copied; the
            // register path does the same on its own.
            if (span.kind == Kind::Flash || span.kind == Kind::UserPage || span.kind == Kind::LockBits)
                m_flash.update(m_ticks);
            std::memcpy(data, span.bytes, n);
        }
        // Stops a long access at the top of the address space, where the 32-bit address would wrap
        // to flash.
        if (uint64_t(address) + n > UINT32_MAX && n < length)
            return -1;
        address += n;
        data += n;
        length -= n;
    }
    return 0;
}

bool SimTarget::cpuRead32(uint32_t address, uint32_t &value)
{
    return access(address, reinterpret_cast<uint8_t *>(&value), 4, false) == 0;
}

bool SimTarget::cpuWrite32(uint32_t address, uint32_t value)
{
    return access(address, reinterpret_cast<uint8_t *>(&value), 4, true) == 0;
}

int SimTarget::readMemory(uint32_t address, void *data, uint32_t length)
{
    if (m_debugLocked)
        return -1;
    return access(address, static_cast<uint8_t *>(data), length, false);
}

int SimTarget::writeMemory(uint32_t address, const void *data, uint32_t length)
{
    if (m_debugLocked)
        return -1;
    // access() has one buffer parameter for both directions and it is not const, so the caller's
    // data is copied first.
    std::vector<uint8_t> copy(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + length);
    return access(address, copy.data(), length, true);
}

int SimTarget::read8(uint32_t address, uint8_t &value) { return readMemory(address, &value, 1); }
int SimTarget::read16(uint32_t address, uint16_t &value) { return readMemory(address, &value, 2); }
int SimTarget::read32(uint32_t address, uint32_t &value) { return readMemory(address, &value, 4); }
int SimTarget::write8(uint32_t address, uint8_t value) { return writeMemory(address, &value, 1); }
int SimTarget::write16(uint32_t address, uint16_t value) { return writeMemory(address, &value, 2); }
int SimTarget::write32(uint32_t address, uint32_t value) { return writeMemory(address, &value, 4); }

// ---- persistence ----

std::vector<SimTarget::StateFile> SimTarget::stateFiles()
{
    // The entries point into the live arrays, so copying to them changes the target. Sizes are the
    // real ones, without the padding added for mapping.
    std::vector<StateFile> files = {
        {"flash", m_flash.mainFlash().data(), m_flash.flashBytes()},
        {"userpage", m_flash.userPage().data(), m_flash.pageSize()},
        {"lockbits", m_flash.lockBits().data(), m_flash.pageSize()},
    };
    if (m_nor)
        files.push_back({"nor", m_nor->data().data(), m_nor->size()});
    return files;
}

// Built from the same list, so name i belongs to entry i. Tag "-a" gives "flash-a.bin".
QStringList SimTarget::stateFileNames(const QString &tag)
{
    QStringList names;
    for (const StateFile &file : stateFiles())
        names << QString::fromLatin1(file.name) + tag + QStringLiteral(".bin");
    return names;
}

// With no file present and `required` false this succeeds and only restarts the target with the
// contents it has.
bool SimTarget::load(const QString &folder, QString *error, const QString &tag, bool required)
{
    // Every file is read and checked before any memory changes: a refused folder leaves the target as it was.
    std::vector<StateFile> files = stateFiles();
    const QStringList names = stateFileNames(tag);
    std::vector<QByteArray> contents(files.size());
    QDir dir(folder);
    QString missing;
    bool anyPresent = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const StateFile &file = files[i];
        QFile in(dir.filePath(names[int(i)]));
        const QFileInfo info(in.fileName());
        // A symbolic link to nothing does not exist for Qt, but it counts as present here and is
        // then refused as not being a regular file.
        if (!info.exists() && !info.isSymLink()) {
            if (missing.isEmpty())
                missing = in.fileName();
            continue;
        }
        anyPresent = true;
        if (!info.isFile()) {
            if (error)
                *error = QStringLiteral("%1 is not a regular file").arg(in.fileName());
            return false;
        }
        // Sizes must match exactly; a file from a target with other memory sizes is refused, not
        // cut or padded.
        if (info.size() != qint64(file.size)) {
            if (error)
                *error = QStringLiteral("%1 holds %2 bytes, the simulated target has %3")
                             .arg(in.fileName(), QString::number(info.size()), QString::number(file.size));
            return false;
        }
        if (!in.open(QIODevice::ReadOnly) || (contents[i] = in.read(file.size)).size() != int(file.size)) {
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(in.fileName(), in.errorString());
            return false;
        }
    }
    // The memories are saved together: one file missing beside the others is a damaged folder.
    if ((anyPresent || required) && !missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 is missing: the state folder is incomplete").arg(missing);
        return false;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        // An array that is still null was not read because its file is absent, so that memory
        // stays as it is.
        if (!contents[i].isNull())
            std::copy(contents[i].cbegin(), contents[i].cend(), files[i].bytes);
    }
    // The copy went past the flash controller and its callback, so all of flash is marked as
    // changed by hand.
    m_dirtyLow = 0;
    m_dirtyHigh = m_flash.flashBytes();
    systemReset(false); // power-on with the loaded contents
    return true;
}

// Returns copies of the bytes, so later changes to the target do not reach them. Operations that
// are due are finished first; one still running is not included.
std::vector<util::FileContent> SimTarget::stateFileContents(const QString &folder, const QString &tag)
{
    m_flash.update(m_ticks);
    const QDir dir(folder);
    const QStringList names = stateFileNames(tag);
    std::vector<util::FileContent> contents;
    int i = 0;
    for (const StateFile &file : stateFiles())
        contents.push_back(
            {dir.filePath(names[i++]), QByteArray(reinterpret_cast<const char *>(file.bytes), int(file.size))});
    return contents;
}

bool SimTarget::save(const QString &folder, QString *error)
{
    // Creates missing parent folders too and succeeds if the folder is already there.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create %1").arg(folder);
        return false;
    }
    try {
        util::writeFiles(stateFileContents(folder));
    } catch (const util::IOException &e) {
        // The exception carries text in the local 8-bit encoding; it becomes the error message,
        // and the caller gets false instead of an exception.
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}
