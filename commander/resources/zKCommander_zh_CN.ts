<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutBox</name>
    <message>
        <source>About %1</source>
        <translation>关于 %1</translation>
    </message>
    <message>
        <source>Copyright &amp;copy; %1 the zK tools authors.</source>
        <translation>版权所有 &amp;copy; %1 zK 工具作者。</translation>
    </message>
    <message>
        <source>%1 is based on:</source>
        <translation>%1 基于：</translation>
    </message>
    <message>
        <source>This program is provided as is, without warranty of any kind.</source>
        <translation>本程序按原样提供，不附带任何形式的担保。</translation>
    </message>
</context>
<context>
    <name>ConnectionManager</name>
    <message>
        <source>Too many emulators connected - maximum %1 supported!</source>
        <translation>连接的仿真器过多 - 最多支持 %1 个！</translation>
    </message>
    <message>
        <source>Unable to connect with device with given serial number</source>
        <translation>无法连接到具有给定序列号的设备</translation>
    </message>
    <message>
        <source>Unable to change USB device.</source>
        <translation>无法切换 USB 设备。</translation>
    </message>
</context>
<context>
    <name>DVKTab</name>
    <message>
        <source>MCU Information</source>
        <translation>MCU 信息</translation>
    </message>
    <message>
        <source>Chip Type:</source>
        <translation>芯片型号：</translation>
    </message>
    <message>
        <source>Chip Revision:</source>
        <translation>芯片版本：</translation>
    </message>
    <message>
        <source>Production Id:</source>
        <translation>生产编号：</translation>
    </message>
    <message>
        <source>Flash Size:</source>
        <translation>闪存大小：</translation>
    </message>
    <message>
        <source>SRAM Size:</source>
        <translation>SRAM 大小：</translation>
    </message>
    <message>
        <source>Unique ID:</source>
        <translation>唯一 ID：</translation>
    </message>
    <message>
        <source>Board Information</source>
        <translation>板卡信息</translation>
    </message>
    <message>
        <source>FPGA version:</source>
        <translation>FPGA 版本：</translation>
    </message>
    <message>
        <source>In</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Out</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>MCU</source>
        <translation>MCU</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Available debug modes:
* In (External debugger connected to kit)
* Out (Kit debugger used to debug out)
* MCU (Debug MCU on kit, debug connector disabled)
* Off (Disable kit debugging)</source>
        <translation>可用的调试模式：
* 输入（外部调试器连接到套件）
* 输出（用套件的调试器调试外部目标）
* MCU（调试套件上的 MCU，调试接口禁用）
* 关闭（禁用套件调试）</translation>
    </message>
    <message>
        <source>USB #%1</source>
        <translation>USB #%1</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Use this to change the address or addressing mode of the connected kit.
Having several kits using the same address may cause problems.</source>
        <translation>用于更改所连接套件的地址或寻址方式。
多个套件使用同一地址可能会导致问题。</translation>
    </message>
    <message>
        <source>Board:</source>
        <translation>板卡：</translation>
    </message>
    <message>
        <source>Board serial number:</source>
        <translation>板卡序列号：</translation>
    </message>
    <message>
        <source>Firmware version:</source>
        <translation>固件版本：</translation>
    </message>
    <message>
        <source>JLink serial number:</source>
        <translation>JLink 序列号：</translation>
    </message>
    <message>
        <source>Debug Mode:</source>
        <translation>调试模式：</translation>
    </message>
    <message>
        <source>Address mode:</source>
        <translation>寻址方式：</translation>
    </message>
    <message>
        <source>Update Kit</source>
        <translation>更新套件</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>浏览...</translation>
    </message>
    <message>
        <source>Install Package</source>
        <translation>安装软件包</translation>
    </message>
    <message>
        <source>Installation package</source>
        <translation>安装包</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Bootloader mode</source>
        <translation>引导加载程序模式</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>不适用</translation>
    </message>
    <message>
        <source>%1 kB</source>
        <translation>%1 kB</translation>
    </message>
    <message>
        <source>Error setting debug mode</source>
        <translation>设置调试模式出错</translation>
    </message>
    <message>
        <source>An error was encountered trying to set the debug mode.</source>
        <translation>设置调试模式时遇到错误。</translation>
    </message>
    <message>
        <source>Are you sure you want to change to serial number addressing?</source>
        <translation>确定要改为按序列号寻址吗？</translation>
    </message>
    <message>
        <source>Are you sure you want to change to USB address %1?</source>
        <translation>确定要改为 USB 地址 %1 吗？</translation>
    </message>
    <message>
        <source>
Note: This will only take effect after power-cycling the debugger.</source>
        <translation>
注意：调试器重新上电后才会生效。</translation>
    </message>
    <message>
        <source>Could not change USB address!</source>
        <translation>无法更改 USB 地址！</translation>
    </message>
    <message>
        <source>Firmware Packages (*.qxz)</source>
        <translation>固件包 (*.qxz)</translation>
    </message>
    <message>
        <source>No File Selected.
Please select a file to flash.</source>
        <translation>未选择文件。
请选择要烧写的文件。</translation>
    </message>
    <message>
        <source>Failed to open file:
%1</source>
        <translation>无法打开文件：
%1</translation>
    </message>
    <message>
        <source>A newer firmware for this kit is available, do you wish to install it?</source>
        <translation>此套件有更新的固件可用，是否安装？</translation>
    </message>
</context>
<context>
    <name>DemoTab</name>
    <message>
        <source>Demos</source>
        <translation>演示</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>说明</translation>
    </message>
    <message>
        <source>Start!</source>
        <translation>开始！</translation>
    </message>
    <message>
        <source>Not connected to a kit.</source>
        <translation>未连接到套件。</translation>
    </message>
    <message>
        <source>No included demos. Use the onboard flash utility.</source>
        <translation>没有内置的演示程序。请使用板载烧写工具。</translation>
    </message>
    <message>
        <source>Debug mode is not set to &apos;MCU&apos;.
Are you sure that you wish to proceed?</source>
        <translation>调试模式未设置为“MCU”。
确定要继续吗？</translation>
    </message>
    <message>
        <source>You must select a demo.</source>
        <translation>必须选择一个演示程序。</translation>
    </message>
    <message>
        <source>Failed to open file:
%1</source>
        <translation>无法打开文件：
%1</translation>
    </message>
</context>
<context>
    <name>DeviceSelector</name>
    <message>
        <source>J-Link Device   </source>
        <translation>J-Link 设备   </translation>
    </message>
    <message>
        <source>Use this setting to select which device you wish to connect to.
Having several kits using the same address may cause problems.</source>
        <translation>用此设置选择要连接的设备。
多个套件使用同一地址可能会导致问题。</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>USB #%1</source>
        <translation>USB #%1</translation>
    </message>
    <message>
        <source>S/N %1</source>
        <translation>序列号 %1</translation>
    </message>
    <message>
        <source>Device unavailable</source>
        <translation>设备不可用</translation>
    </message>
    <message>
        <source>The selected device (%1) is no longer available.
Please reconnect it or select another device.</source>
        <translation>所选设备（%1）已不可用。
请重新连接该设备或选择其他设备。</translation>
    </message>
    <message>
        <source>Invalid serial number</source>
        <translation>序列号无效</translation>
    </message>
    <message>
        <source>Current kit (%1) does not support serial number addressing.
Please switch the address mode back to %2.</source>
        <translation>当前套件（%1）不支持按序列号寻址。
请将寻址方式改回 %2。</translation>
    </message>
    <message>
        <source>Duplicate kits</source>
        <translation>套件重复</translation>
    </message>
    <message>
        <source>Several of the connected kits have the same address (%1).
Please disconnect duplicate kits or change their address mode.</source>
        <translation>多个已连接的套件使用同一地址（%1）。
请断开重复的套件或更改其寻址方式。</translation>
    </message>
</context>
<context>
    <name>FileTab</name>
    <message>
        <source>Remote Files</source>
        <translation>远程文件</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Delete File</source>
        <translation>删除文件</translation>
    </message>
    <message>
        <source>Upload File</source>
        <translation>上传文件</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Connect kit to browse files.</source>
        <translation>连接套件后即可浏览文件。</translation>
    </message>
    <message>
        <source>No filesystem available on STK.</source>
        <translation>入门套件上没有可用的文件系统。</translation>
    </message>
    <message>
        <source>This will permanently delete the file:

%1

</source>
        <translation>这将永久删除文件：

%1

</translation>
    </message>
    <message>
        <source>An error was encountered while deleting file:

%1

</source>
        <translation>删除文件时遇到错误：

%1

</translation>
    </message>
    <message>
        <source>Flash File</source>
        <translation>烧写文件</translation>
    </message>
    <message>
        <source>Binary Files (*.bin)</source>
        <translation>二进制文件 (*.bin)</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>文件名无效</translation>
    </message>
    <message>
        <source>Filename cannot be more than 8 + 3 (name + extension) characters long.</source>
        <translation>文件名不能超过 8 + 3（名称 + 扩展名）个字符。</translation>
    </message>
    <message>
        <source>Failed to open file:
%1</source>
        <translation>无法打开文件：
%1</translation>
    </message>
</context>
<context>
    <name>FlashDialog</name>
    <message>
        <source>Starting Worker Thread...</source>
        <translation>正在启动工作线程...</translation>
    </message>
    <message>
        <source>Flashing UVK32...</source>
        <translation>正在烧写 UVK32...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Error: Could not shut down flashing process.</source>
        <translation>错误：无法结束烧写过程。</translation>
    </message>
</context>
<context>
    <name>FlashTab</name>
    <message>
        <source>Flash UVK32</source>
        <translation>烧写 UVK32</translation>
    </message>
    <message>
        <source>Utility for flashing the internal flash on UVK32 devices.</source>
        <translation>用于烧写 UVK32 器件内部闪存的工具。</translation>
    </message>
    <message>
        <source>Binary File</source>
        <translation>二进制文件</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>浏览...</translation>
    </message>
    <message>
        <source>Browse the file system for binary files (.bin) to flash to the UVK32.</source>
        <translation>在文件系统中浏览要烧写到 UVK32 的二进制文件 (.bin)。</translation>
    </message>
    <message>
        <source>Flash start address:</source>
        <translation>烧写起始地址：</translation>
    </message>
    <message>
        <source>The address to start flashing from.</source>
        <translation>开始烧写的地址。</translation>
    </message>
    <message>
        <source>Reset UVK32 after flashing</source>
        <translation>烧写后复位 UVK32</translation>
    </message>
    <message>
        <source>Check this button if you wish to reset the UVK32 after flashing. This will start the flashed program.</source>
        <translation>如果希望烧写后复位 UVK32，请勾选此项。这将启动烧写的程序。</translation>
    </message>
    <message>
        <source>Verify upload</source>
        <translation>校验上传</translation>
    </message>
    <message>
        <source>Check this button if you wish to verify that the contents of the UVK32 flash matches the binary file after flashing.</source>
        <translation>如果希望在烧写后校验 UVK32 闪存内容与二进制文件一致，请勾选此项。</translation>
    </message>
    <message>
        <source>This button starts the flashing process.</source>
        <translation>此按钮开始烧写过程。</translation>
    </message>
    <message>
        <source>Flash Erase/Write Protection</source>
        <translation>闪存擦除/写入保护</translation>
    </message>
    <message>
        <source>Write protect flash range</source>
        <translation>写保护闪存范围</translation>
    </message>
    <message>
        <source>-&gt;</source>
        <translation>-&gt;</translation>
    </message>
    <message>
        <source>Protect</source>
        <translation>保护</translation>
    </message>
    <message>
        <source>By pressing this button the address range defined while by protected from erasing/writing.</source>
        <translation>按下此按钮后，所定义的地址范围将受到擦除/写入保护。</translation>
    </message>
    <message>
        <source>Lock Main Flash</source>
        <translation>锁定主闪存</translation>
    </message>
    <message>
        <source>Check this box to write/erase protect the entire main flash.</source>
        <translation>勾选此项可对整个主闪存进行写入/擦除保护。</translation>
    </message>
    <message>
        <source>Lock User Page</source>
        <translation>锁定用户页</translation>
    </message>
    <message>
        <source>Check this box to write/erase protect user page of the flash.</source>
        <translation>勾选此项可对闪存的用户页进行写入/擦除保护。</translation>
    </message>
    <message>
        <source>Remove Protection</source>
        <translation>解除保护</translation>
    </message>
    <message>
        <source>This button removes all erase/write protection of the flash.</source>
        <translation>此按钮解除闪存的所有擦除/写入保护。</translation>
    </message>
    <message>
        <source>Debug Lock Tools</source>
        <translation>调试锁定工具</translation>
    </message>
    <message>
        <source>The unlock function only works using Vorsande kits.</source>
        <translation>解锁功能仅适用于 Vorsande 套件。</translation>
    </message>
    <message>
        <source>Unlocking the chip will erase all data on flash and SRAM.</source>
        <translation>解锁芯片将擦除闪存和 SRAM 上的所有数据。</translation>
    </message>
    <message>
        <source>Lock debug access</source>
        <translation>锁定调试访问</translation>
    </message>
    <message>
        <source>Unlock debug access</source>
        <translation>解锁调试访问</translation>
    </message>
    <message>
        <source>Flash File</source>
        <translation>烧写文件</translation>
    </message>
    <message>
        <source>Binary Files (*.bin *.binary);;All Files (*.*)</source>
        <translation>二进制文件 (*.bin *.binary);;所有文件 (*.*)</translation>
    </message>
    <message>
        <source>Please select a file to flash.</source>
        <translation>请选择要烧写的文件。</translation>
    </message>
    <message>
        <source>Failed to open file:
%1</source>
        <translation>无法打开文件：
%1</translation>
    </message>
    <message>
        <source>Flash is now locked.</source>
        <translation>闪存现已锁定。</translation>
    </message>
    <message>
        <source>An error occured while attempting to set write protection.</source>
        <translation>设置写保护时出错。</translation>
    </message>
    <message>
        <source>An error occured while attempting to remove write protection.</source>
        <translation>解除写保护时出错。</translation>
    </message>
    <message>
        <source>Flash is now writeable.</source>
        <translation>闪存现在可写。</translation>
    </message>
    <message>
        <source>This will disable debug access to the UVK32.
USE WITH CAUTION!

Are you sure?</source>
        <translation>这将禁用对 UVK32 的调试访问。
请谨慎使用！

确定吗？</translation>
    </message>
    <message>
        <source>Could not lock chip.</source>
        <translation>无法锁定芯片。</translation>
    </message>
    <message>
        <source>Chip successfully locked.</source>
        <translation>芯片已成功锁定。</translation>
    </message>
    <message>
        <source>This will permanently erase all contents on target UVK32.
USE WITH CAUTION!

Are you sure?</source>
        <translation>这将永久擦除目标 UVK32 上的所有内容。
请谨慎使用！

确定吗？</translation>
    </message>
    <message>
        <source>Could not unlock chip.
This error is usually a result of not being able to connect to the debug interface.</source>
        <translation>无法解锁芯片。
此错误通常是由于无法连接到调试接口造成的。</translation>
    </message>
    <message>
        <source>Chip unlock in progress.</source>
        <translation>正在解锁芯片。</translation>
    </message>
</context>
<context>
    <name>FlashThread</name>
    <message>
        <source>Resetting UVK32...</source>
        <translation>正在复位 UVK32...</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>已取消。</translation>
    </message>
    <message>
        <source>Finished!</source>
        <translation>完成！</translation>
    </message>
    <message>
        <source>Unable to stop the watchdog.</source>
        <translation>无法停止看门狗。</translation>
    </message>
    <message>
        <source>Uploading flashloader...</source>
        <translation>正在上传烧写程序...</translation>
    </message>
    <message>
        <source>Unable to halt processor.</source>
        <translation>无法暂停处理器。</translation>
    </message>
    <message>
        <source>Could not find flashloader.</source>
        <translation>找不到烧写程序。</translation>
    </message>
    <message>
        <source>Flashloader does not fit in target RAM.</source>
        <translation>烧写程序无法放入目标 RAM。</translation>
    </message>
    <message>
        <source>Unable to write to SRAM.</source>
        <translation>无法写入 SRAM。</translation>
    </message>
    <message>
        <source>Unable to read from SRAM.</source>
        <translation>无法读取 SRAM。</translation>
    </message>
    <message>
        <source>Unable to start flashloader.</source>
        <translation>无法启动烧写程序。</translation>
    </message>
    <message>
        <source>Flashloader encountered a hardfault.</source>
        <translation>烧写程序遇到硬件错误（HardFault）。</translation>
    </message>
    <message>
        <source>Flashloader encountered an NMI.</source>
        <translation>烧写程序遇到 NMI。</translation>
    </message>
    <message>
        <source>Flashloader timed out.</source>
        <translation>烧写程序超时。</translation>
    </message>
    <message>
        <source>Cannot write to flash: Flash is locked.</source>
        <translation>无法写入闪存：闪存已锁定。</translation>
    </message>
    <message>
        <source>Invalid flash address.</source>
        <translation>闪存地址无效。</translation>
    </message>
    <message>
        <source>Non-alligned flash access.</source>
        <translation>未对齐的闪存访问。</translation>
    </message>
    <message>
        <source>Unknown error in flashloader.</source>
        <translation>烧写程序出现未知错误。</translation>
    </message>
    <message>
        <source>Timeout waiting for flashloader to become ready.</source>
        <translation>等待烧写程序就绪超时。</translation>
    </message>
    <message>
        <source>Error in flashloader: Buffer of %1 bytes at 0x%2 does not lie in target RAM after the flashloader.</source>
        <translation>烧写程序出错：位于 0x%2 的 %1 字节缓冲区不在目标 RAM 中烧写程序之后的区域。</translation>
    </message>
    <message>
        <source>Waiting for flashloader to become ready...</source>
        <translation>正在等待烧写程序就绪...</translation>
    </message>
    <message>
        <source>Error in flashloader: Buffer is 0 bytes!</source>
        <translation>烧写程序出错：缓冲区为 0 字节！</translation>
    </message>
    <message>
        <source>Erasing Flash...</source>
        <translation>正在擦除闪存...</translation>
    </message>
    <message>
        <source>Flashing UVK32...</source>
        <translation>正在烧写 UVK32...</translation>
    </message>
    <message>
        <source>The image (%1 bytes from 0x%2) does not fit in the flash of %3 bytes.</source>
        <translation>映像（从 0x%2 起 %1 字节）无法放入 %3 字节的闪存。</translation>
    </message>
    <message>
        <source>The image (%1 bytes from 0x%2) does not fit in the NOR flash of %3 bytes at 0x%4.</source>
        <translation>映像（从 0x%2 起 %1 字节）无法放入位于 0x%4 的 %3 字节 NOR 闪存。</translation>
    </message>
    <message>
        <source>Verifying flash...</source>
        <translation>正在校验闪存...</translation>
    </message>
    <message>
        <source>Error reading from flash.</source>
        <translation>读取闪存出错。</translation>
    </message>
    <message>
        <source>Verification failed at address 0x%1.
Read 0x%2, should be 0x%3.</source>
        <translation>在地址 0x%1 处校验失败。
读到 0x%2，应为 0x%3。</translation>
    </message>
</context>
<context>
    <name>InstallDialog</name>
    <message>
        <source>Examining Package...</source>
        <translation>正在检查软件包...</translation>
    </message>
    <message>
        <source>Installing package...</source>
        <translation>正在安装软件包...</translation>
    </message>
</context>
<context>
    <name>InstallThread</name>
    <message>
        <source>Unknown kit, cannot install firmware.

Contact Vorsande support if this problem persists.</source>
        <translation>未知套件，无法安装固件。

如果问题仍然存在，请联系 Vorsande 技术支持。</translation>
    </message>
    <message>
        <source>Failed to get file count from archive.</source>
        <translation>无法从归档中获取文件数。</translation>
    </message>
    <message>
        <source>Finished!</source>
        <translation>完成！</translation>
    </message>
    <message>
        <source>Package does not contain any files!</source>
        <translation>软件包不包含任何文件！</translation>
    </message>
    <message>
        <source>Invalid package!</source>
        <translation>无效的软件包！</translation>
    </message>
    <message>
        <source>Checking manifest...</source>
        <translation>正在检查清单...</translation>
    </message>
    <message>
        <source>Inconsistent package!</source>
        <translation>软件包不一致！</translation>
    </message>
    <message>
        <source>Inconsistent package.</source>
        <translation>软件包不一致。</translation>
    </message>
    <message>
        <source>Manifest ok, checking if target is running bootloader...</source>
        <translation>清单正确，正在检查目标是否运行引导加载程序...</translation>
    </message>
    <message>
        <source>Unable to determine if target runs boot or appl
</source>
        <translation>无法确定目标运行的是引导程序还是应用程序
</translation>
    </message>
    <message>
        <source>
Unable to upgrade boot from boot monitor.
Either restart target in order to start application,
or install application first if not installed.
</source>
        <translation>
无法在引导监视器中升级引导程序。
请重新启动目标以运行应用程序，
或者在尚未安装时先安装应用程序。
</translation>
    </message>
    <message>
        <source>Package is usable.</source>
        <translation>软件包可用。</translation>
    </message>
    <message>
        <source>Possible jlink conflict detected. Please disconnect all other kits and try again</source>
        <translation>检测到可能的 J-Link 冲突。请断开其他所有套件后重试</translation>
    </message>
    <message>
        <source>Unable to activate boot mode
</source>
        <translation>无法激活引导模式
</translation>
    </message>
    <message>
        <source>Entering boot monitor for application upgrade...</source>
        <translation>正在进入引导监视器以升级应用程序...</translation>
    </message>
    <message>
        <source>Unable to enter boot mode
</source>
        <translation>无法进入引导模式
</translation>
    </message>
    <message>
        <source>Inconsistent metadata in package</source>
        <translation>软件包中的元数据不一致</translation>
    </message>
    <message>
        <source>This package is not intended for a %1 board</source>
        <translation>此软件包不适用于 %1 板卡</translation>
    </message>
    <message>
        <source>Deleting previous firmware...</source>
        <translation>正在删除旧固件...</translation>
    </message>
    <message>
        <source>Unable to delete previous firmware!</source>
        <translation>无法删除旧固件！</translation>
    </message>
    <message>
        <source>Installing files...</source>
        <translation>正在安装文件...</translation>
    </message>
    <message>
        <source>Unable to create directory</source>
        <translation>无法创建目录</translation>
    </message>
    <message>
        <source>Failed to install file</source>
        <translation>安装文件失败</translation>
    </message>
    <message>
        <source>The flash is full.

Delete some files on the kit under the &quot;Files&quot; tab before retrying the firmware installation.</source>
        <translation>闪存已满。

请先在“文件”页删除套件上的一些文件，再重试固件安装。</translation>
    </message>
    <message>
        <source>Restarting target...</source>
        <translation>正在重新启动目标...</translation>
    </message>
    <message>
        <source>Checking package...</source>
        <translation>正在检查软件包...</translation>
    </message>
    <message>
        <source>Inconsistent package</source>
        <translation>软件包不一致</translation>
    </message>
    <message>
        <source>Not a valid boot package!</source>
        <translation>不是有效的引导软件包！</translation>
    </message>
    <message>
        <source>Uncompressing bootloader...</source>
        <translation>正在解压引导加载程序...</translation>
    </message>
    <message>
        <source>Copying bootloader to flash...</source>
        <translation>正在将引导加载程序复制到闪存...</translation>
    </message>
    <message>
        <source>Failed to copy bootloader</source>
        <translation>复制引导加载程序失败</translation>
    </message>
    <message>
        <source>Starting installation. DO NOT ABORT!</source>
        <translation>开始安装。请勿中断！</translation>
    </message>
    <message>
        <source>Installation failed, try again. System may be corrupt.</source>
        <translation>安装失败，请重试。系统可能已损坏。</translation>
    </message>
    <message>
        <source>Removing temporary files...</source>
        <translation>正在删除临时文件...</translation>
    </message>
    <message>
        <source>Failed to clean up, boot SW has been installed.
</source>
        <translation>清理失败，引导软件已安装。
</translation>
    </message>
    <message>
        <source>Resetting kit...</source>
        <translation>正在复位套件...</translation>
    </message>
    <message>
        <source>Failed when asking kit to reset</source>
        <translation>请求套件复位失败</translation>
    </message>
    <message>
        <source>Waiting for kit to reset...</source>
        <translation>正在等待套件复位...</translation>
    </message>
    <message>
        <source>Kit did not restart correctly.</source>
        <translation>套件未能正确重新启动。</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>Kit</source>
        <translation>套件</translation>
    </message>
    <message>
        <source>Settings related to the Code View</source>
        <translation>与代码视图相关的设置</translation>
    </message>
    <message>
        <source>SWO Terminal</source>
        <translation>SWO 终端</translation>
    </message>
    <message>
        <source>Show SWO terminal</source>
        <translation>显示 SWO 终端</translation>
    </message>
    <message>
        <source>Screenshots</source>
        <translation>屏幕截图</translation>
    </message>
    <message>
        <source>Take screenshots</source>
        <translation>截取屏幕</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>烧写</translation>
    </message>
    <message>
        <source>Flash UVK32</source>
        <translation>烧写 UVK32</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Upload Files to the DVK</source>
        <translation>将文件上传到开发套件</translation>
    </message>
    <message>
        <source>Demos</source>
        <translation>演示</translation>
    </message>
    <message>
        <source>Upload Demos to the Kits</source>
        <translation>将演示程序上传到套件</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>Online &amp;Help</source>
        <translation>在线帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About quillon Zirodiriz</source>
        <translation>关于 quillon Zirodiriz(&amp;A)</translation>
    </message>
    <message>
        <source>Recover configuration</source>
        <translation>恢复配置</translation>
    </message>
    <message>
        <source>J-Link</source>
        <translation>J-Link</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Connect to a J-Link device.</source>
        <translation>连接到 J-Link 设备。</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>J-Link Speed   </source>
        <translation>J-Link 速度   </translation>
    </message>
    <message>
        <source>%1 kHz</source>
        <translation>%1 kHz</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
</context>
<context>
    <name>RecoverEepromDialog</name>
    <message>
        <source>Browse...</source>
        <translation>浏览...</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Recovery required</source>
        <translation>需要恢复</translation>
    </message>
    <message>
        <source>You need to recover your board configuration. Contact Vorsande to receive a recovery file.</source>
        <translation>需要恢复板卡配置。请联系 Vorsande 获取恢复文件。</translation>
    </message>
    <message>
        <source>Recovery file</source>
        <translation>恢复文件</translation>
    </message>
    <message>
        <source>Recover Configuration</source>
        <translation>恢复配置</translation>
    </message>
    <message>
        <source>Recovery Packages (*.qxr)</source>
        <translation>恢复包 (*.qxr)</translation>
    </message>
    <message>
        <source>Enter Serial Number</source>
        <translation>输入序列号</translation>
    </message>
    <message>
        <source>Enter the serial number of the currently connected kit.
The serial number is a 9 digit number printed on the PCB (either front or back) of your kit.</source>
        <translation>请输入当前连接套件的序列号。
序列号是印在套件电路板（正面或背面）上的 9 位数字。</translation>
    </message>
    <message>
        <source>Wrong kit</source>
        <translation>套件不符</translation>
    </message>
    <message>
        <source>This recovery package is not for this kit.
Check that you entered the correct serial number and contact Vorsande support for a valid recovery package.</source>
        <translation>此恢复包不适用于此套件。
请检查输入的序列号是否正确，并联系 Vorsande 技术支持获取有效的恢复包。</translation>
    </message>
    <message>
        <source>The kit configuration was successfully recovered.

quillon Zirodiriz and your kit must be restarted to complete the process!
quillon Zirodiriz will now quit.</source>
        <translation>套件配置已成功恢复。

必须重新启动 quillon Zirodiriz 和套件才能完成该过程！
quillon Zirodiriz 现在将退出。</translation>
    </message>
</context>
<context>
    <name>RecoverEepromThread</name>
    <message>
        <source>Failed to open file: %1</source>
        <translation>无法打开文件：%1</translation>
    </message>
    <message>
        <source>Failed to open temporary input package file</source>
        <translation>无法打开临时输入包文件</translation>
    </message>
    <message>
        <source>Failed to open temporary output package file</source>
        <translation>无法打开临时输出包文件</translation>
    </message>
    <message>
        <source>Failed to get file descriptor from recovery archive</source>
        <translation>无法从恢复归档获取文件描述符</translation>
    </message>
    <message>
        <source>Failed to get file count from recovery package</source>
        <translation>无法从恢复包获取文件数</translation>
    </message>
    <message>
        <source>Invalid recovery package - wrong file count</source>
        <translation>无效的恢复包 - 文件数错误</translation>
    </message>
    <message>
        <source>Inconsistent package</source>
        <translation>软件包不一致</translation>
    </message>
    <message>
        <source>Failed writing contents to temporary input package</source>
        <translation>写入临时输入包失败</translation>
    </message>
    <message>
        <source>Failed to get file descriptor from temporary input package</source>
        <translation>无法从临时输入包获取文件描述符</translation>
    </message>
    <message>
        <source>Failed to get file count from temporary input package</source>
        <translation>无法从临时输入包获取文件数</translation>
    </message>
    <message>
        <source>Inconsistent temporary package</source>
        <translation>临时包不一致</translation>
    </message>
    <message>
        <source>Could not read from temporary file (step %1)</source>
        <translation>无法读取临时文件（步骤 %1）</translation>
    </message>
    <message>
        <source>Could not write to temporary file (step %1)</source>
        <translation>无法写入临时文件（步骤 %1）</translation>
    </message>
</context>
<context>
    <name>SWOTab</name>
    <message>
        <source>*** This is a Serial Wire Output based console.***
To use it you must do two things:
1. Set up the Serial Wire Output in your application.
   You can use the function below for this.
   NOTE: This funtion is different than the one used
   in the profiler!
2. To print a single character use the CMSIS function
   ITM_SendChar(char c).

void setupSWOForPrint(void)
{
  /* Enable GPIO clock. */
  CMU-&gt;HFPERCLKEN0 |= CMU_HFPERCLKEN0_GPIO;

  /* Enable Serial wire output pin */
  GPIO-&gt;ROUTE |= GPIO_ROUTE_SWOPEN;

#if defined(_UVK32_BRANNOCK_FAMILY) || defined(_UVK32_DASSET_FAMILY) || defined(_UVK32_FERROW_FAMILY)
  /* Set location 0 */
  GPIO-&gt;ROUTE = (GPIO-&gt;ROUTE &amp; ~(_GPIO_ROUTE_SWLOCATION_MASK)) | GPIO_ROUTE_SWLOCATION_LOC0;

  /* Enable output on pin - GPIO Port F, Pin 2 */
  GPIO-&gt;P[5].MODEL &amp;= ~(_GPIO_P_MODEL_MODE2_MASK);
  GPIO-&gt;P[5].MODEL |= GPIO_P_MODEL_MODE2_PUSHPULL;
#else
  /* Set location 1 */
  GPIO-&gt;ROUTE = (GPIO-&gt;ROUTE &amp; ~(_GPIO_ROUTE_SWLOCATION_MASK)) |GPIO_ROUTE_SWLOCATION_LOC1;
  /* Enable output on pin */
  GPIO-&gt;P[2].MODEH &amp;= ~(_GPIO_P_MODEH_MODE15_MASK);
  GPIO-&gt;P[2].MODEH |= GPIO_P_MODEH_MODE15_PUSHPULL;
#endif

  /* Enable debug clock AUXHFRCO */
  CMU-&gt;OSCENCMD = CMU_OSCENCMD_AUXHFRCOEN;

  /* Wait until clock is ready */
  while (!(CMU-&gt;STATUS &amp; CMU_STATUS_AUXHFRCORDY));

  /* Enable trace in core debug */
  CoreDebug-&gt;DEMCR |= CoreDebug_DEMCR_TRCENA_Msk;
  ITM-&gt;LAR  = 0xC5ACCE55;
  ITM-&gt;TER  = 0x0;
  ITM-&gt;TCR  = 0x0;
  TPI-&gt;SPPR = 2;
  TPI-&gt;ACPR = 0xf;
  ITM-&gt;TPR  = 0x0;
  DWT-&gt;CTRL = 0x400003FE;
  ITM-&gt;TCR  = 0x0001000D;
  TPI-&gt;FFCR = 0x00000100;
  ITM-&gt;TER  = 0x1;
}
</source>
        <translation>*** 这是基于串行线输出（SWO）的控制台。***
使用它需要做两件事：
1. 在应用程序中设置串行线输出。
   可以使用下面的函数。
   注意：此函数与性能分析器中使用的
   函数不同！
2. 要打印单个字符，请使用 CMSIS 函数
   ITM_SendChar(char c)。

void setupSWOForPrint(void)
{
  /* Enable GPIO clock. */
  CMU-&gt;HFPERCLKEN0 |= CMU_HFPERCLKEN0_GPIO;

  /* Enable Serial wire output pin */
  GPIO-&gt;ROUTE |= GPIO_ROUTE_SWOPEN;

#if defined(_UVK32_BRANNOCK_FAMILY) || defined(_UVK32_DASSET_FAMILY) || defined(_UVK32_FERROW_FAMILY)
  /* Set location 0 */
  GPIO-&gt;ROUTE = (GPIO-&gt;ROUTE &amp; ~(_GPIO_ROUTE_SWLOCATION_MASK)) | GPIO_ROUTE_SWLOCATION_LOC0;

  /* Enable output on pin - GPIO Port F, Pin 2 */
  GPIO-&gt;P[5].MODEL &amp;= ~(_GPIO_P_MODEL_MODE2_MASK);
  GPIO-&gt;P[5].MODEL |= GPIO_P_MODEL_MODE2_PUSHPULL;
#else
  /* Set location 1 */
  GPIO-&gt;ROUTE = (GPIO-&gt;ROUTE &amp; ~(_GPIO_ROUTE_SWLOCATION_MASK)) |GPIO_ROUTE_SWLOCATION_LOC1;
  /* Enable output on pin */
  GPIO-&gt;P[2].MODEH &amp;= ~(_GPIO_P_MODEH_MODE15_MASK);
  GPIO-&gt;P[2].MODEH |= GPIO_P_MODEH_MODE15_PUSHPULL;
#endif

  /* Enable debug clock AUXHFRCO */
  CMU-&gt;OSCENCMD = CMU_OSCENCMD_AUXHFRCOEN;

  /* Wait until clock is ready */
  while (!(CMU-&gt;STATUS &amp; CMU_STATUS_AUXHFRCORDY));

  /* Enable trace in core debug */
  CoreDebug-&gt;DEMCR |= CoreDebug_DEMCR_TRCENA_Msk;
  ITM-&gt;LAR  = 0xC5ACCE55;
  ITM-&gt;TER  = 0x0;
  ITM-&gt;TCR  = 0x0;
  TPI-&gt;SPPR = 2;
  TPI-&gt;ACPR = 0xf;
  ITM-&gt;TPR  = 0x0;
  DWT-&gt;CTRL = 0x400003FE;
  ITM-&gt;TCR  = 0x0001000D;
  TPI-&gt;FFCR = 0x00000100;
  ITM-&gt;TER  = 0x1;
}
</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
</context>
<context>
    <name>ScreenTab</name>
    <message>
        <source>N/A</source>
        <translation>不适用</translation>
    </message>
    <message>
        <source>Take screenshot!</source>
        <translation>截取屏幕！</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Picture information</source>
        <translation>图像信息</translation>
    </message>
    <message>
        <source>TFT Configuration:</source>
        <translation>TFT 配置：</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>分辨率：</translation>
    </message>
    <message>
        <source>Frame base</source>
        <translation>帧缓冲基址</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>屏幕截图</translation>
    </message>
    <message>
        <source>Cannot take screenshot</source>
        <translation>无法截取屏幕</translation>
    </message>
    <message>
        <source>Could not halt processor!</source>
        <translation>无法暂停处理器！</translation>
    </message>
    <message>
        <source>Unable to read register on target.</source>
        <translation>无法读取目标上的寄存器。</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>已禁用</translation>
    </message>
    <message>
        <source>TFT Direct drive is not used. This utility can only be used when Direct drive is active.</source>
        <translation>未使用 TFT 直接驱动。只有在直接驱动启用时才能使用此工具。</translation>
    </message>
    <message>
        <source>Internal FB</source>
        <translation>内部帧缓冲</translation>
    </message>
    <message>
        <source>External FB</source>
        <translation>外部帧缓冲</translation>
    </message>
    <message>
        <source>Unknown TFT mode.</source>
        <translation>未知的 TFT 模式。</translation>
    </message>
    <message>
        <source>Failed to read Framebuffer.</source>
        <translation>读取帧缓冲失败。</translation>
    </message>
    <message>
        <source>Save Screenshot</source>
        <translation>保存屏幕截图</translation>
    </message>
    <message>
        <source>Images (*.png)</source>
        <translation>图像 (*.png)</translation>
    </message>
    <message>
        <source>Failed to save image.</source>
        <translation>保存图像失败。</translation>
    </message>
    <message>
        <source>unknown image format</source>
        <translation>未知的图像格式</translation>
    </message>
    <message>
        <source>the image could not be encoded</source>
        <translation>无法编码图像</translation>
    </message>
</context>
<context>
    <name>SwoThread</name>
    <message>
        <source>Failed to Start SWO</source>
        <translation>启动 SWO 失败</translation>
    </message>
    <message>
        <source>Failed to flush SWO</source>
        <translation>清空 SWO 失败</translation>
    </message>
    <message>
        <source>Failed to shut down SWO.</source>
        <translation>关闭 SWO 失败。</translation>
    </message>
</context>
<context>
    <name>UploadDialog</name>
    <message>
        <source>Uploading file...</source>
        <translation>正在上传文件...</translation>
    </message>
    <message>
        <source>Uploading file</source>
        <translation>正在上传文件</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Could not shut down uploading process.</source>
        <translation>无法结束上传过程。</translation>
    </message>
</context>
<context>
    <name>UploadThread</name>
    <message>
        <source>There was an error reading the file.</source>
        <translation>读取文件时出错。</translation>
    </message>
    <message>
        <source>There was an error writing to the internal flash.</source>
        <translation>写入内部闪存时出错。</translation>
    </message>
</context>
</TS>
