// Resource names of the two flash-loader images.
#pragma once

// Programs the target's internal flash.
inline constexpr const char *kStandardLoaderResource = ":/mod/k512_pc_common/code/flashloader/flashloader.bin";
// Also programs the development kit's NOR flash (addresses from 0x80000000).
inline constexpr const char *kNorLoaderResource = ":/mod/k512_pc_common/code/flashloader/flashnor.bin";
