#pragma once

namespace chip_config {

class CCode;
class ChipConfig;

// The whole generated file: header comment, "void zKRaduvore_Init(void)" with the clock, GPIO and
// routing sections. Print the result at level -1.
class InitCodeGenerator
{
public:
    CCode *generate(const ChipConfig *chipConfig) const;
};

} // namespace chip_config
