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
constexpr uint32_t kXpsrThumb = 1u << 24;
constexpr uint32_t kExcReturnThreadMsp = 0xFFFFFFF9u;
constexpr uint32_t kLockupAddress = 0xFFFFFFFEu;
constexpr unsigned kNmi = 2;
constexpr unsigned kHardFault = 3;

bool isDisplayRegister(uint32_t word)
{
    return word == EBI_TFTCTRL || word == EBI_TFTFRAMEBASE || word == EBI_TFTSTRIDE || word == EBI_TFTSIZE;
}

uint32_t roundToRegion(uint32_t bytes) { return (bytes + kRegionSize - 1) / kRegionSize * kRegionSize; }

void codeHook(uc_engine *, uint64_t, uint32_t, void *user) { static_cast<SimTarget *>(user)->onInstruction(); }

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
    config_(config), flash_(config), ram_(roundToRegion(std::max<uint32_t>(config.ramBytes(), 1)), 0),
    devInfo_(kRegionSize, 0xFF)
{
    if (config_.norPresent)
        nor_ = std::make_unique<SimNorFlash>(config_.norSizeBytes, config_.norSectorBytes, config_.norWriteBufferBytes,
                                             config_.norProgramTicks, config_.norSectorEraseTicks);

    const uint32_t devinfo = DEVINFO_PAGE_ADDRESS;
    putWord(devInfo_, DEVINFO_UNIQUE_LOW - devinfo, static_cast<uint32_t>(config_.uniqueId));
    putWord(devInfo_, DEVINFO_UNIQUE_HIGH - devinfo, static_cast<uint32_t>(config_.uniqueId >> 32));
    // Production revisions up to 4 keep the flash size in the upper half, later ones in the lower.
    uint32_t sizes = config_.productionRevision <= 4 ? (config_.flashKb << 16) | (config_.ramKb & 0xFFFFu)
                                                     : (config_.ramKb << 16) | (config_.flashKb & 0xFFFFu);
    putWord(devInfo_, DEVINFO_MEMORY_SIZES - devinfo, config_.memorySizesWord.value_or(sizes));
    putWord(devInfo_, DEVINFO_PART - devinfo,
            config_.partNumber | (uint32_t(config_.family) << 16) | (uint32_t(config_.productionRevision) << 24));

    flash_.onChanged = [this](uint32_t address, uint32_t length) {
        if (address < flash_.mainFlash().size()) {
            dirtyLow_ = std::min(dirtyLow_, address);
            dirtyHigh_ = std::max(dirtyHigh_, address + length);
        }
    };
    placeFrameBuffer();
    mapMemory();
    systemReset(false);
}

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
    const uint64_t begin = buffer->address;
    const uint64_t end = begin + buffer->bytes();
    if (begin >= kRamBase && end <= uint64_t(kRamBase) + config.ramBytes())
        return QString();
    const auto overlaps = [begin, end](uint64_t base, uint64_t size) { return begin < base + size && base < end; };
    bool fits = false;
    for (uint64_t bank = EBI_BANK0_BASE; bank <= EBI_BANK3_BASE; bank += EBI_BANK_SIZE)
        fits = fits || (begin >= bank && end <= bank + EBI_BANK_SIZE);
    if (fits && !overlaps(EBI_BANK0_BASE, kRegionSize) &&
        !(config.norPresent && overlaps(EBI_BANK3_BASE, config.norSizeBytes)))
        return QString();
    return QStringLiteral("the frame buffer at 0x%1 (%2 bytes) lies neither in RAM nor in a free part of one "
                          "external bank")
        .arg(buffer->address, 8, 16, QLatin1Char('0'))
        .arg(buffer->bytes());
}

void SimTarget::placeFrameBuffer()
{
    if (!displayProblem(config_).isEmpty())
        return;
    const std::optional<simdisplay::FrameBuffer> buffer =
        simdisplay::frameBuffer(config_.tftControl, config_.tftFrameBase, config_.tftStride, config_.tftSize);
    if (!buffer)
        return;
    if (buffer->address >= kRamBase && buffer->address - kRamBase < config_.ramBytes()) {
        simdisplay::drawPattern(*buffer, ram_.data() + (buffer->address - kRamBase));
        return;
    }
    displayBase_ = buffer->address / kRegionSize * kRegionSize;
    display_.assign(roundToRegion(static_cast<uint32_t>(buffer->address - displayBase_ + buffer->bytes())), 0);
    simdisplay::drawPattern(*buffer, display_.data() + (buffer->address - displayBase_));
}

SimTarget::~SimTarget()
{
    if (uc_)
        uc_close(uc_);
}

void SimTarget::mapMemory()
{
    uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &uc_);
    uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_CORTEX_M3);

    uc_mem_map_ptr(uc_, 0, flash_.mainFlash().size(), UC_PROT_READ | UC_PROT_EXEC, flash_.mainFlash().data());
    uc_mem_map_ptr(uc_, kRamBase, ram_.size(), UC_PROT_ALL, ram_.data());
    uc_mem_map_ptr(uc_, USER_PAGE_ADDRESS, flash_.userPage().size(), UC_PROT_READ, flash_.userPage().data());
    uc_mem_map_ptr(uc_, LOCKBITS_PAGE_ADDRESS, flash_.lockBits().size(), UC_PROT_READ, flash_.lockBits().data());
    uc_mem_map_ptr(uc_, DEVINFO_PAGE_ADDRESS, devInfo_.size(), UC_PROT_READ, devInfo_.data());
    if (!display_.empty())
        uc_mem_map_ptr(uc_, displayBase_, display_.size(), UC_PROT_READ | UC_PROT_WRITE, display_.data());

    const uint32_t io[] = {kGpioBase, kEbiBase, kWdogBase,     kMscBase,      kEmuBase,
                           kCmuBase,  kScsBase, kRomTableBase, EBI_BANK0_BASE};
    size_t n = 0;
    for (uint32_t base : io) {
        regions_[n] = {this, base};
        uc_mmio_map(uc_, base, kRegionSize, mmioRead, &regions_[n], mmioWrite, &regions_[n]);
        ++n;
    }
    if (nor_) {
        regions_[n] = {this, EBI_BANK3_BASE};
        uc_mmio_map(uc_, EBI_BANK3_BASE, roundToRegion(nor_->size()), mmioRead, &regions_[n], mmioWrite, &regions_[n]);
    }

    uc_hook hook;
    uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void *>(codeHook), this, 1, 0);
}

// ---- registers ----

uint32_t SimTarget::reg(int ucReg) const
{
    uint32_t value = 0;
    uc_reg_read(uc_, ucReg, &value);
    return value;
}

void SimTarget::setReg(int ucReg, uint32_t value) { uc_reg_write(uc_, ucReg, &value); }

int SimTarget::readReg(int index, uint32_t &value)
{
    if (debugLocked_ || state_ == CoreState::Running)
        return -1;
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
        value = ((reg(UC_ARM_REG_CONTROL) & 3u) << 24) | ((reg(UC_ARM_REG_FAULTMASK) & 1u) << 16) |
                ((reg(UC_ARM_REG_BASEPRI) & 0xFFu) << 8) | (reg(UC_ARM_REG_PRIMASK) & 1u);
        return 0;
    default: return -1;
    }
}

int SimTarget::writeReg(int index, uint32_t value)
{
    if (debugLocked_ || state_ == CoreState::Running)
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
        if (state_ == CoreState::Lockup)
            state_ = CoreState::Halted;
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
    if (debugLocked_)
        return -1;
    if (state_ == CoreState::Running)
        state_ = CoreState::Halted;
    else if (state_ == CoreState::Lockup)
        state_ = CoreState::Halted;
    return 0;
}

int SimTarget::go()
{
    if (debugLocked_)
        return -1;
    if (state_ == CoreState::Halted)
        state_ = CoreState::Running;
    return 0;
}

int SimTarget::goIntDis()
{
    if (debugLocked_)
        return -1;
    setReg(UC_ARM_REG_PRIMASK, 1);
    return go();
}

int SimTarget::reset(int type)
{
    if (type == ResetCoreOnly && !debugLocked_) {
        resetCore();
        state_ = CoreState::Halted;
        return 0;
    }
    systemReset(true);
    return 0;
}

void SimTarget::resetCore()
{
    for (int r = UC_ARM_REG_R0; r <= UC_ARM_REG_R12; ++r)
        setReg(r, 0);
    setReg(UC_ARM_REG_PRIMASK, 0);
    setReg(UC_ARM_REG_BASEPRI, 0);
    setReg(UC_ARM_REG_FAULTMASK, 0);
    setReg(UC_ARM_REG_CONTROL, 0);
    setReg(UC_ARM_REG_XPSR, kXpsrThumb);
    setReg(UC_ARM_REG_LR, 0xFFFFFFFFu);
    setReg(UC_ARM_REG_MSP, getWord(flash_.mainFlash(), 0) & ~3u);
    setReg(UC_ARM_REG_SP, getWord(flash_.mainFlash(), 0) & ~3u);
    setReg(UC_ARM_REG_PC, getWord(flash_.mainFlash(), 4) & ~1u);
}

void SimTarget::systemReset(bool haltAfter)
{
    flash_.reset();
    flash_.update(ticks_);
    wdogCtrl_ = 0;
    wdogCount_ = 0;
    ramPowerDown_ = 0;
    plainRegisters_.clear();
    if (config_.hasDisplayController()) {
        plainRegisters_[EBI_TFTCTRL] = config_.tftControl;
        plainRegisters_[EBI_TFTFRAMEBASE] = config_.tftFrameBase;
        plainRegisters_[EBI_TFTSTRIDE] = config_.tftStride;
        plainRegisters_[EBI_TFTSIZE] = config_.tftSize;
    }
    vtor_ = 0;
    busFault_ = resetRequested_ = ramPowerChanged_ = false;
    if (nor_)
        nor_->resetMode();
    debugLocked_ = flash_.debugLockWordCleared();
    // The application in flash runs for a moment before a debugger can stop it.
    if (getWord(flash_.mainFlash(), 0) != 0xFFFFFFFFu) {
        wdogCtrl_ = config_.applicationWatchdogCtrl;
        ramPowerDown_ = config_.applicationRamPowerDown & 7u;
    }
    applyRamPowerDown();
    resetCore();
    state_ = (haltAfter && !debugLocked_) ? CoreState::Halted : CoreState::Running;
}

void SimTarget::debugUnlock()
{
    flash_.massErase();
    systemReset(true);
}

void SimTarget::enterLockup()
{
    state_ = CoreState::Lockup;
    setReg(UC_ARM_REG_PC, kLockupAddress);
}

void SimTarget::takeException(unsigned number)
{
    uint32_t active = reg(UC_ARM_REG_XPSR) & 0x1FFu;
    if (number == kNmi && active == kNmi)
        return; // already in the NMI handler
    if (number == kHardFault && (active == kHardFault || active == kNmi))
        return enterLockup(); // a fault inside a fault handler locks the core up
    uint32_t sp = reg(UC_ARM_REG_SP);
    uint32_t xpsr = reg(UC_ARM_REG_XPSR);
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
    if (!cpuRead32(vtor_ + 4 * number, handler) || !(handler & 1u))
        return enterLockup();
    setReg(UC_ARM_REG_SP, frame);
    setReg(UC_ARM_REG_LR, kExcReturnThreadMsp);
    setReg(UC_ARM_REG_XPSR, kXpsrThumb | number);
    setReg(UC_ARM_REG_PC, handler & ~1u);
    if (state_ == CoreState::Lockup)
        state_ = CoreState::Running;
}

void SimTarget::raiseNmi()
{
    if (state_ != CoreState::Lockup)
        takeException(kNmi);
}

void SimTarget::onInstruction()
{
    // Called before each instruction; a stop here keeps this one from running.
    if (ticks_ >= sliceEnd_) {
        uc_emu_stop(uc_);
        return;
    }
    ++ticks_;
}

void SimTarget::runSlice(uint64_t instructions)
{
    if (state_ != CoreState::Running || instructions == 0)
        return;
    sliceEnd_ = ticks_ + instructions;
    // An exception entry continues the slice in its handler.
    while (state_ == CoreState::Running && ticks_ < sliceEnd_ && runUntilStop()) {
    }
    flash_.update(ticks_);
}

bool SimTarget::runUntilStop()
{
    if (dirtyLow_ < dirtyHigh_) {
        // Translated code of changed flash must not be run again.
        uc_ctl_remove_cache(uc_, uint64_t(dirtyLow_), uint64_t(dirtyHigh_));
        dirtyLow_ = UINT32_MAX;
        dirtyHigh_ = 0;
    }
    uint64_t start = ticks_;
    busFault_ = false;
    uint32_t pc = reg(UC_ARM_REG_PC);
    emulating_ = true;
    uc_err err = uc_emu_start(uc_, pc | 1u, kNoExit, 0, 0);
    emulating_ = false;
    if (ticks_ == start)
        ++ticks_; // a faulting first instruction still takes time

    if (wdogCtrl_ & WDOG_CTRL_EN) {
        wdogCount_ += ticks_ - start;
        if (wdogCount_ >= config_.watchdogPeriodTicks) {
            systemReset(false);
            return false;
        }
    }
    if (resetRequested_) {
        systemReset(false);
        return false;
    }
    if (ramPowerChanged_) {
        ramPowerChanged_ = false;
        applyRamPowerDown();
    }
    bool fault = false;
    if (err == UC_ERR_EXCEPTION) {
        uint16_t insn = 0;
        uint32_t at = reg(UC_ARM_REG_PC) & ~1u;
        if (uc_mem_read(uc_, at, &insn, 2) == UC_ERR_OK && (insn & 0xFF00u) == 0xBE00u)
            state_ = CoreState::Halted; // BKPT stops the core for the debugger
        else
            fault = true;
    } else if (err != UC_ERR_OK || busFault_) {
        fault = true;
    }
    busFault_ = false;
    if (fault)
        takeException(kHardFault);
    return fault;
}

void SimTarget::step()
{
    uint64_t start = ticks_;
    if (state_ == CoreState::Running)
        runSlice(config_.instructionsPerProbeCall);
    if (ticks_ - start < config_.ticksPerProbeCall)
        ticks_ = start + config_.ticksPerProbeCall;
    flash_.update(ticks_);
}

void SimTarget::runInstructions(uint64_t instructions)
{
    uint64_t end = ticks_ + instructions;
    while (state_ == CoreState::Running && ticks_ < end)
        runSlice(std::min<uint64_t>(end - ticks_, 1u << 20));
}

// ---- memory map ----

uint32_t SimTarget::ramBlockBytes() const { return std::max<uint32_t>(config_.ramBytes() / 4, 1); }

// Power-down bit 0 switches off the top quarter of RAM, bit 1 the one below, bit 2 the second;
// the first quarter always stays on.
bool SimTarget::ramBlockOff(uint32_t block) const
{
    return block >= 1 && block <= 3 && (ramPowerDown_ & (1u << (3 - block)));
}

void SimTarget::applyRamPowerDown()
{
    const uint32_t block = ramBlockBytes();
    uc_mem_protect(uc_, kRamBase, ram_.size(), UC_PROT_ALL);
    for (uint32_t b = 1; b < 4; ++b) {
        if (!ramBlockOff(b))
            continue;
        uint32_t begin = b * block;
        uint32_t end = std::min<uint32_t>((b + 1) * block, config_.ramBytes());
        std::fill(ram_.begin() + begin, ram_.begin() + end, 0); // contents are lost
        // The emulator protects whole 4 KiB units: the part of the block they cover.
        uint32_t first = roundToRegion(begin);
        uint32_t last = b == 3 ? static_cast<uint32_t>(ram_.size()) : end / kRegionSize * kRegionSize;
        if (first < last)
            uc_mem_protect(uc_, kRamBase + first, last - first, UC_PROT_NONE);
    }
}

SimTarget::Span SimTarget::locate(uint32_t address)
{
    auto inside = [address](uint32_t base, uint32_t size) { return address >= base && address - base < size; };
    if (inside(0, flash_.flashBytes()))
        return {Kind::Flash, flash_.mainFlash().data() + address, flash_.flashBytes() - address};
    if (inside(kRamBase, config_.ramBytes())) {
        uint32_t offset = address - kRamBase;
        uint32_t block = ramBlockBytes();
        if (ramBlockOff(offset / block))
            return {Kind::None, nullptr, 0};
        return {Kind::Ram, ram_.data() + offset, std::min(config_.ramBytes(), (offset / block + 1) * block) - offset};
    }
    if (inside(USER_PAGE_ADDRESS, flash_.pageSize()))
        return {Kind::UserPage, flash_.userPage().data() + (address - USER_PAGE_ADDRESS),
                flash_.pageSize() - (address - USER_PAGE_ADDRESS)};
    if (inside(LOCKBITS_PAGE_ADDRESS, flash_.pageSize()))
        return {Kind::LockBits, flash_.lockBits().data() + (address - LOCKBITS_PAGE_ADDRESS),
                flash_.pageSize() - (address - LOCKBITS_PAGE_ADDRESS)};
    if (!display_.empty() && inside(displayBase_, static_cast<uint32_t>(display_.size())))
        return {Kind::Display, display_.data() + (address - displayBase_),
                static_cast<uint32_t>(display_.size()) - (address - displayBase_)};
    if (inside(DEVINFO_PAGE_ADDRESS, kRegionSize))
        return {Kind::DevInfo, devInfo_.data() + (address - DEVINFO_PAGE_ADDRESS),
                kRegionSize - (address - DEVINFO_PAGE_ADDRESS)};
    for (const MmioRegion &region : regions_) {
        if (!region.target)
            continue;
        uint32_t size = region.base == EBI_BANK3_BASE && nor_ ? nor_->size() : kRegionSize;
        if (inside(region.base, size))
            return {Kind::Io, nullptr, size - (address - region.base)};
    }
    return {Kind::None, nullptr, 0};
}

bool SimTarget::ebiBankReady(unsigned bank) const
{
    auto value = [this](uint32_t address) {
        auto it = plainRegisters_.find(address);
        return it == plainRegisters_.end() ? 0u : it->second;
    };
    return (value(CMU_HFCORECLKEN0) & CMU_HFCORECLKEN0_EBI) && (value(EBI_CTRL) & (EBI_CTRL_BANK0EN << bank));
}

uint32_t SimTarget::norRead(uint32_t offset, unsigned size)
{
    if (boardBusConfig_ != BC_BUS_CONFIG_EBI)
        return size == 4 ? 0xFFFFFFFFu : (size == 2 ? 0xFFFFu : 0xFFu);
    if (size == 4)
        return nor_->read16(offset, ticks_) | (uint32_t(nor_->read16(offset + 2, ticks_)) << 16);
    uint16_t half = nor_->read16(offset & ~1u, ticks_);
    return size == 2 ? half : (offset & 1u ? half >> 8 : half & 0xFFu);
}

void SimTarget::norWrite(uint32_t offset, unsigned size, uint32_t value)
{
    if (boardBusConfig_ != BC_BUS_CONFIG_EBI || size == 1)
        return;
    nor_->write16(offset, static_cast<uint16_t>(value), ticks_);
    if (size == 4)
        nor_->write16(offset + 2, static_cast<uint16_t>(value >> 16), ticks_);
}

uint32_t SimTarget::scsRead(uint32_t address)
{
    switch (address) {
    case 0xE000ED00u: return kCpuId;
    case SCB_VTOR: return vtor_;
    case 0xE000ED0Cu: return 0xFA050000u;
    default: return 0;
    }
}

uint32_t SimTarget::ioRead(uint32_t address, unsigned size)
{
    uint32_t value = 0;
    if (nor_ && address >= EBI_BANK3_BASE && address - EBI_BANK3_BASE < nor_->size()) {
        if (!ebiBankReady(3))
            busFault_ = true;
        else
            value = norRead(address - EBI_BANK3_BASE, size);
    } else if (address >= EBI_BANK0_BASE && address < EBI_BANK0_BASE + kRegionSize) {
        if (!ebiBankReady(0))
            busFault_ = true;
        else if ((address & ~1u) == BC_REG_ID)
            value = config_.boardNumber;
        else if ((address & ~1u) == BC_REG_BUS_CONFIG)
            value = boardBusConfig_;
    } else {
        value = internalRead(address & ~3u);
        if (size < 4)
            value = (value >> (8 * (address & 3u))) & (size == 2 ? 0xFFFFu : 0xFFu);
    }
    if (busFault_ && emulating_)
        uc_emu_stop(uc_);
    return value;
}

uint32_t SimTarget::internalRead(uint32_t word)
{
    if ((word & ~0xFFFu) == kMscBase)
        return flash_.readRegister(word & 0xFFCu, ticks_);
    if (word == WDOG_CTRL)
        return wdogCtrl_;
    if (word == EMU_RAM_POWERDOWN)
        return ramPowerDown_;
    if ((word & ~0xFFFu) == kScsBase)
        return scsRead(word);
    if ((word & ~0xFFFu) == kRomTableBase) {
        if (config_.peripheralIds && (word & 0xFF0u) == 0xFE0)
            return (*config_.peripheralIds)[((word & 0xFFCu) - 0xFE0) / 4];
        switch (word & 0xFFCu) {
        case 0xFE0: return config_.revisionMajor & 0x3Fu;
        case 0xFE8: return config_.revisionMinor & 0xF0u;
        case 0xFEC: return (config_.revisionMinor & 0x0Fu) << 4;
        default: return 0;
        }
    }
    if (isDisplayRegister(word) && !config_.hasDisplayController())
        return 0;
    auto it = plainRegisters_.find(word);
    return it == plainRegisters_.end() ? 0 : it->second;
}

void SimTarget::ioWrite(uint32_t address, unsigned size, uint32_t value)
{
    if (nor_ && address >= EBI_BANK3_BASE && address - EBI_BANK3_BASE < nor_->size()) {
        if (!ebiBankReady(3))
            busFault_ = true;
        else
            norWrite(address - EBI_BANK3_BASE, size, value);
    } else if (address >= EBI_BANK0_BASE && address < EBI_BANK0_BASE + kRegionSize) {
        if (!ebiBankReady(0))
            busFault_ = true;
        else if ((address & ~1u) == BC_REG_BUS_CONFIG)
            boardBusConfig_ = static_cast<uint16_t>(value);
    } else {
        // Narrow writes to the internal registers merge into the word.
        uint32_t word = address & ~3u;
        if (size < 4) {
            uint32_t shift = 8 * (address & 3u);
            uint32_t mask = (size == 2 ? 0xFFFFu : 0xFFu) << shift;
            uint32_t old = internalRead(word);
            value = (old & ~mask) | ((value << shift) & mask);
        }
        if ((word & ~0xFFFu) == kMscBase) {
            flash_.writeRegister(word & 0xFFCu, value, ticks_);
        } else if (word == WDOG_CTRL) {
            if (!(wdogCtrl_ & WDOG_CTRL_LOCK)) {
                if ((value & WDOG_CTRL_EN) && !(wdogCtrl_ & WDOG_CTRL_EN))
                    wdogCount_ = 0;
                wdogCtrl_ = value & 0x3FFFu;
            }
        } else if (word == WDOG_CMD) {
            if (value & 1u)
                wdogCount_ = 0;
        } else if (word == EMU_RAM_POWERDOWN) {
            // Blocks stay off until the next reset.
            ramPowerDown_ |= value & 7u;
            if (emulating_)
                ramPowerChanged_ = true;
            else
                applyRamPowerDown();
        } else if ((word & ~0xFFFu) == kScsBase) {
            if (word == SCB_VTOR)
                vtor_ = value & 0xFFFFFF80u;
            else if (word == 0xE000ED0Cu && (value >> 16) == 0x05FAu && (value & 4u))
                resetRequested_ = true;
        } else if ((word & ~0xFFFu) == kRomTableBase) {
            // read-only
        } else if (isDisplayRegister(word) && !config_.hasDisplayController()) {
            // no display controller on this series
        } else {
            plainRegisters_[word] = value;
        }
    }
    if ((busFault_ || resetRequested_ || ramPowerChanged_) && emulating_)
        uc_emu_stop(uc_);
}

int SimTarget::access(uint32_t address, uint8_t *data, uint32_t length, bool write)
{
    if (write) {
        // A write that would be refused part-way changes nothing.
        for (uint64_t a = address, end = uint64_t(address) + length; a < end;) {
            Span span = locate(static_cast<uint32_t>(a));
            if (span.kind != Kind::Ram && span.kind != Kind::Display && span.kind != Kind::Io)
                return -1;
            a += span.available;
        }
    }
    while (length > 0) {
        Span span = locate(address);
        if (span.kind == Kind::None)
            return -1;
        if (span.kind == Kind::Io) {
            unsigned size = (address % 4 == 0 && length >= 4) ? 4 : (address % 2 == 0 && length >= 2) ? 2 : 1;
            uint32_t value = 0;
            bool savedFault = busFault_;
            busFault_ = false;
            if (write) {
                std::memcpy(&value, data, size);
                ioWrite(address, size, value);
            } else {
                value = ioRead(address, size);
                std::memcpy(data, &value, size);
            }
            bool fault = busFault_;
            busFault_ = savedFault;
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
            uc_ctl_remove_cache(uc_, uint64_t(address), uint64_t(address) + n);
        } else {
            if (span.kind == Kind::Flash || span.kind == Kind::UserPage || span.kind == Kind::LockBits)
                flash_.update(ticks_);
            std::memcpy(data, span.bytes, n);
        }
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
    if (debugLocked_)
        return -1;
    return access(address, static_cast<uint8_t *>(data), length, false);
}

int SimTarget::writeMemory(uint32_t address, const void *data, uint32_t length)
{
    if (debugLocked_)
        return -1;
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
    std::vector<StateFile> files = {
        {"flash.bin", flash_.mainFlash().data(), flash_.flashBytes()},
        {"userpage.bin", flash_.userPage().data(), flash_.pageSize()},
        {"lockbits.bin", flash_.lockBits().data(), flash_.pageSize()},
    };
    if (nor_)
        files.push_back({"nor.bin", nor_->data().data(), nor_->size()});
    return files;
}

bool SimTarget::load(const QString &folder, QString *error)
{
    // Every file is read and checked before any memory changes: a refused folder leaves the target as it was.
    std::vector<StateFile> files = stateFiles();
    std::vector<QByteArray> contents(files.size());
    QDir dir(folder);
    QString missing;
    bool anyPresent = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const StateFile &file = files[i];
        QFile in(dir.filePath(QString::fromLatin1(file.name)));
        const QFileInfo info(in.fileName());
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
        if (info.size() != qint64(file.size)) {
            if (error)
                *error = QStringLiteral("%1 holds %2 bytes, the simulated target has %3")
                             .arg(in.fileName())
                             .arg(info.size())
                             .arg(file.size);
            return false;
        }
        if (!in.open(QIODevice::ReadOnly) || (contents[i] = in.read(file.size)).size() != int(file.size)) {
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(in.fileName(), in.errorString());
            return false;
        }
    }
    // The memories are saved together: one file missing beside the others is a damaged folder.
    if (anyPresent && !missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 is missing: the state folder is incomplete").arg(missing);
        return false;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (!contents[i].isNull())
            std::copy(contents[i].cbegin(), contents[i].cend(), files[i].bytes);
    }
    dirtyLow_ = 0;
    dirtyHigh_ = flash_.flashBytes();
    systemReset(false); // power-on with the loaded contents
    return true;
}

std::vector<util::FileContent> SimTarget::stateFileContents(const QString &folder)
{
    flash_.update(ticks_);
    const QDir dir(folder);
    std::vector<util::FileContent> contents;
    for (const StateFile &file : stateFiles())
        contents.push_back({dir.filePath(QString::fromLatin1(file.name)),
                            QByteArray(reinterpret_cast<const char *>(file.bytes), int(file.size))});
    return contents;
}

bool SimTarget::save(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Cannot create %1").arg(folder);
        return false;
    }
    try {
        util::writeFiles(stateFileContents(folder));
    } catch (const util::IOException &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}
