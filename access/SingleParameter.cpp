/*
 * Holds one client parameter as a name, a group and a value of a single type. The type tag, fixed
 * by the constructor used, decides which of the two getters succeeds.
 */
#include "access/SingleParameter.h"

#include "access/AccessConstants.h"

namespace ZENIT::CORVANEACCESS {

// A number parameter leaves m_strValue empty; GetStringValue never reads it, because its type
// check fails first.
CSingleParameter::CSingleParameter(const std::string& strName, const std::string& strGroup, double dValue)
    : m_nType(PARAMETER_TYPE_NUMBER), m_strName(strName), m_strGroup(strGroup), m_dValue(dValue) {}

CSingleParameter::CSingleParameter(const std::string& strName, const std::string& strGroup,
                                   const std::string& strValue)
    : m_nType(PARAMETER_TYPE_TEXT), m_strName(strName), m_strGroup(strGroup), m_strValue(strValue) {}

bool CSingleParameter::GetDoubleValue(double& dValue) {
  if (m_nType != PARAMETER_TYPE_NUMBER) return false;
  dValue = m_dValue;
  return true;
}

bool CSingleParameter::GetStringValue(std::string& strValue) {
  if (m_nType != PARAMETER_TYPE_TEXT) return false;
  strValue = m_strValue;
  return true;
}

}  // namespace ZENIT::CORVANEACCESS
