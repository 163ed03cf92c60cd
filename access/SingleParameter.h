#pragma once

#include <cstdint>
#include <string>

#include "access/AccessInterfaces.h"

namespace ZENIT::CORVANEACCESS {

// An acquisition parameter as a value: its type is fixed by the constructor used, and a getter
// of the other type answers false without touching its argument.
class CSingleParameter : public ISingleParameter {
public:
  CSingleParameter(const std::string& strName, const std::string& strGroup, double dValue);
  CSingleParameter(const std::string& strName, const std::string& strGroup, const std::string& strValue);

  bool GetDoubleValue(double& dValue) override;
  bool GetStringValue(std::string& strValue) override;
  int32_t GetType() override { return m_nType; }
  std::string GetName() override { return m_strName; }
  std::string GetGroupName() override { return m_strGroup; }

private:
  int32_t m_nType;
  std::string m_strName;
  std::string m_strGroup;
  double m_dValue = 0.0;
  std::string m_strValue;
};

}  // namespace ZENIT::CORVANEACCESS
