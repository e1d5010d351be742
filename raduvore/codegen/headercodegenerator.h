#pragma once

namespace chip_config {

class CHardCode;
class ChipConfig;

// The documentation comment that opens the generated file, naming the configured part.
class HeaderCodeGenerator
{
public:
    CHardCode *generate(const ChipConfig *chipConfig) const;
};

} // namespace chip_config
