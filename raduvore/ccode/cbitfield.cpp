/*
 * Keeps the field's name and register pointer for its derived classes.
 */
#include "raduvore/ccode/cbitfield.h"

namespace chip_config {

CBitField::CBitField(const std::string &name, CRegister *cRegister) : util::HasName(name), m_cRegister(cRegister) {}

CBitField::~CBitField() = default;

} // namespace chip_config
