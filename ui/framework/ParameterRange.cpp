/*
 * Builds a range only from a Parameter, using its minimum, its maximum and its name as the id;
 * anything else yields null.
 */
#include "ui/framework/ParameterRange.h"

#include "engine/parameters/Parameter.h"

std::unique_ptr<ParameterRange> ParameterRange::from(const ParameterBase* parameter)
{
    const auto* p = dynamic_cast<const Parameter*>(parameter);
    if (p == nullptr)
        return nullptr;
    return std::make_unique<ParameterRange>(ParameterRange { p->minValue, p->maxValue, p->name });
}
