/* Interface between the host and the flash loaders running in target RAM.
 * Shared by the loader programs (C, Cortex-M3) and the host side (C++). */
#ifndef ZK_LOADER_ABI_H
#define ZK_LOADER_ABI_H

/* Load address of both loader images; the vector table sits at its start. */
#define LOADER_LOAD_ADDRESS 0x20000000u

/* Mailbox: eleven 32-bit little-endian words right after the four vectors, then the size of the NOR
   flash that the NOR loader found (0 from the standard loader or without a NOR flash). */
#define LOADER_MAILBOX_ADDRESS 0x20000010u
#define LOADER_MAILBOX_WORDS 12u

#define LOADER_MB_STATUS 0u
#define LOADER_MB_COMMAND 1u
#define LOADER_MB_BUFFER_SIZE 2u
#define LOADER_MB_BUFFER_ADDRESS 3u
#define LOADER_MB_FLASH_ADDRESS 4u
#define LOADER_MB_LENGTH 5u
#define LOADER_MB_PAGE_SIZE 6u
#define LOADER_MB_RAM_SIZE 7u
#define LOADER_MB_FLASH_SIZE_KB 8u
#define LOADER_MB_FAMILY 9u
#define LOADER_MB_PRODUCTION_REVISION 10u
#define LOADER_MB_NOR_SIZE 11u

/* Commands written by the host; the loader answers a taken command with 1. */
#define LOADER_CMD_NONE 0u
#define LOADER_CMD_TAKEN 1u
#define LOADER_CMD_ERASE 2u
#define LOADER_CMD_WRITE 3u

/* Status words. */
#define LOADER_STATUS_BUSY 0u
#define LOADER_STATUS_READY 1u
#define LOADER_STATUS_HARDFAULT 100u
#define LOADER_STATUS_NMI 101u
#define LOADER_STATUS_TIMEOUT 102u
#define LOADER_STATUS_LOCKED 103u
#define LOADER_STATUS_INVALID_ADDRESS 104u
#define LOADER_STATUS_UNALIGNED 105u

/* Commands at or above this address go to the development kit's NOR flash. */
#define LOADER_NOR_COMMAND_BASE 0x80000000u

/* Flash controller. */
#define FLASHCTL_WRITECTRL 0x400C0008u
#define FLASHCTL_WRITECMD 0x400C000Cu
#define FLASHCTL_ADDRB 0x400C0010u
#define FLASHCTL_WDATA 0x400C0018u
#define FLASHCTL_STATUS 0x400C001Cu
#define FLASHCTL_LOCK 0x400C003Cu

#define FLASHCTL_WRITECTRL_WREN 0x1u
#define FLASHCTL_WRITECTRL_DWORD 0x4u

#define FLASHCTL_CMD_LADDRIM 1u
#define FLASHCTL_CMD_ERASEPAGE 2u
#define FLASHCTL_CMD_WRITEONCE 8u

#define FLASHCTL_STATUS_BUSY 0x01u
#define FLASHCTL_STATUS_LOCKED 0x02u
#define FLASHCTL_STATUS_INVADDR 0x04u
#define FLASHCTL_STATUS_WDATAREADY 0x08u
#define FLASHCTL_STATUS_WORDTIMEOUT 0x10u

/* Information pages. */
#define USER_PAGE_ADDRESS 0x0FE00000u
#define LOCKBITS_PAGE_ADDRESS 0x0FE04000u
#define LOCKBITS_USER_PAGE_WORD 0x0FE041F8u
#define LOCKBITS_DEBUG_WORD 0x0FE041FCu
#define DEVINFO_PAGE_ADDRESS 0x0FE08000u
#define DEVINFO_UNIQUE_LOW 0x0FE081F0u
#define DEVINFO_UNIQUE_HIGH 0x0FE081F4u
#define DEVINFO_MEMORY_SIZES 0x0FE081F8u
#define DEVINFO_PART 0x0FE081FCu

/* Watchdog and RAM power-down. */
#define WDOG_CTRL 0x40088000u
#define WDOG_CMD 0x40088004u
#define WDOG_CTRL_EN 0x01u
#define WDOG_CTRL_LOCK 0x10u
#define EMU_RAM_POWERDOWN 0x400C6004u

/* Development kit (board 5121): clocks, pins and external bus used by the NOR loader. */
#define CMU_HFCORECLKEN0 0x400C8040u
#define CMU_HFPERCLKEN0 0x400C8044u
#define CMU_HFCORECLKEN0_EBI 0x2u
#define CMU_HFPERCLKEN0_GPIO 0x2000u
#define GPIO_BASE 0x40006000u
#define EBI_CTRL 0x40008000u
#define EBI_ADDRTIMING 0x40008004u
#define EBI_RDTIMING 0x40008008u
#define EBI_WRTIMING 0x4000800Cu
#define EBI_CTRL_BANK0EN 0x100u
#define EBI_CTRL_BANK3EN 0x800u

#define EBI_BANK0_BASE 0x80000000u
#define EBI_BANK1_BASE 0x84000000u
#define EBI_BANK2_BASE 0x88000000u
#define EBI_BANK3_BASE 0x8C000000u
#define EBI_BANK_SIZE 0x04000000u

/* Display controller of the external bus (TFT direct drive; series MP, BP and FP). */
#define EBI_TFTCTRL 0x4000805Cu
#define EBI_TFTFRAMEBASE 0x40008064u
#define EBI_TFTSTRIDE 0x40008068u
#define EBI_TFTSIZE 0x4000806Cu
#define EBI_TFTCTRL_DD_MASK 0x3u
#define EBI_TFTCTRL_DD_DISABLED 0x0u
#define EBI_TFTCTRL_DD_INTERNAL 0x1u
#define EBI_TFTCTRL_DD_EXTERNAL 0x2u
#define EBI_TFTCTRL_BANK_SHIFT 20u
#define EBI_TFTCTRL_BANK_MASK 0x3u
#define EBI_TFTCTRL_RGB555 0x01000000u
#define EBI_TFTSIZE_HSIZE_MASK 0x3FFu
#define EBI_TFTSIZE_VSIZE_SHIFT 16u
#define EBI_TFTSIZE_VSIZE_MASK 0x3FFu

/* The kit's board controller on bank 0: 16-bit registers. */
#define BC_REG_ID 0x80000000u
#define BC_REG_BUS_CONFIG 0x80000010u
#define BC_ID_DEVELOPMENT_KIT 0x5121u
#define BC_BUS_CONFIG_EBI 0x1u

/* NOR flash on bank 3 (16-bit bus, CFI). */
#define NOR_BASE EBI_BANK3_BASE

/* Cortex-M system control. */
#define SCB_VTOR 0xE000ED08u

#endif
