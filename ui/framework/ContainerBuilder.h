#pragma once

#include <memory>
#include <string>
#include <vector>

class ParameterBase;
class UIContainer;

// Turns one control description of a design into its container, by the description's type
// code (0 .. 32). build is virtual so a product can add codes of its own.
class ContainerBuilder
{
public:
    virtual ~ContainerBuilder() = default;

    // A new container the caller owns; null for a code outside 0 .. 32 or a kind this build
    // does not include yet. A code that reads an extra parameter the description lacks throws
    // std::out_of_range("invalid vector subscript").
    virtual UIContainer* build(ParameterBase* parameter, std::string label, int typeCode,
                               std::vector<ParameterBase*> extraParameters, std::vector<std::string> options,
                               std::vector<float> values);
};
