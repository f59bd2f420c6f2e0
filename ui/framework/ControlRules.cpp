/*
 * Converts parameter values to the integers that rules compare, records them into enable and
 * visibility rules with a pending mark, and later applies pending rules to containers by id.
 * Recording and evaluation meet only through the rules' atomic fields: the value is stored before
 * pending is set, and evaluation clears pending before it reads.
 */
#include "ui/framework/ControlRules.h"

#include "engine/parameters/IndexErrors.h"
#include "ui/framework/UIContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int toInt(double v) noexcept
{
    // NaN gives 0, and anything outside the int range, infinities included, is clamped before the
    // cast so it never overflows: 3e9 gives the largest int.
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(v, lo, hi));
}

UIContainer& containerFor(const ContainerMap& containers, int id)
{
    const auto it = containers.find(id);
    // A missing id and an id mapped to null both count as absent and go to throwInvalidKey.
    if (it == containers.end() || it->second == nullptr)
        throwInvalidKey();
    return *it->second;
}
} // namespace

int truncatedRuleValue(float value) noexcept
{
    // Example: -1.7 gives -1 here, while roundedRuleValue turns 2.5 into 3 and -1.5 into -2.
    return toInt(std::trunc(static_cast<double>(value)));
}

int roundedRuleValue(float value) noexcept
{
    return toInt(std::round(static_cast<double>(value)));
}

void recordRuleValue(const std::vector<EnableRule*>& enableRules, const std::vector<VisibilityRule*>& visibilityRules,
                     int parameterIndex, float value) noexcept
{
    const int recorded = truncatedRuleValue(value);
    for (auto* rule : enableRules)
    {
        for (auto& condition : rule->conditions)
        {
            if (condition.parameterIndex == parameterIndex)
            {
                // The value is stored before pending, so an evaluator that sees pending also sees
                // this value.
                condition.currentValue.store(recorded);
                rule->pending.store(true);
                break;
            }
        }
    }
    for (auto* rule : visibilityRules)
    {
        if (rule->parameterIndex == parameterIndex)
        {
            rule->currentValue.store(recorded);
            rule->pending.store(true);
            // This break ends the search over all visibility rules, so only the first rule on the
            // parameter is updated.
            break;
        }
    }
}

void recordInitialRuleValues(const std::vector<EnableRule*>& enableRules,
                             const std::vector<VisibilityRule*>& visibilityRules,
                             const std::function<float(int)>& valueOf)
{
    for (auto* rule : enableRules)
    {
        for (auto& condition : rule->conditions)
            condition.currentValue.store(roundedRuleValue(valueOf(condition.parameterIndex)));
        // A rule without conditions is not marked here; if evaluated, it would count as inactive
        // in any mode and active in all mode.
        if (!rule->conditions.empty())
            rule->pending.store(true);
    }
    for (auto* rule : visibilityRules)
    {
        rule->currentValue.store(roundedRuleValue(valueOf(rule->parameterIndex)));
        rule->pending.store(true);
    }
}

bool conditionHolds(const EnableCondition& condition, bool anyCondition) noexcept
{
    const int value = condition.currentValue.load();
    if (condition.acceptedValues.empty())
        return anyCondition ? value > 0 : value != 0;
    return std::find(condition.acceptedValues.begin(), condition.acceptedValues.end(), value)
        != condition.acceptedValues.end();
}

bool ruleMakesInactive(const EnableRule& rule) noexcept
{
    if (rule.anyCondition)
        return std::none_of(rule.conditions.begin(), rule.conditions.end(),
                            [](const EnableCondition& c) { return conditionHolds(c, true); });
    return !std::all_of(rule.conditions.begin(), rule.conditions.end(),
                        [](const EnableCondition& c) { return conditionHolds(c, false); });
}

int visibleGroup(const VisibilityRule& rule) noexcept
{
    const int value = rule.currentValue.load();
    // Example: with three groups, a value of 2 shows the third group, while 3 or -1 shows none.
    return value >= 0 && value < static_cast<int>(rule.groups.size()) ? value : -1;
}

void evaluateEnableRule(EnableRule& rule, const ContainerMap& containers)
{
    // exchange claims the mark atomically; a value recorded after this point sets pending again
    // and is applied on the next call.
    if (!rule.pending.exchange(false))
        return;
    const bool inactive = ruleMakesInactive(rule);
    for (const int id : rule.targetIds)
        containerFor(containers, id).setInactive(inactive);
}

void evaluateVisibilityRule(VisibilityRule& rule, const ContainerMap& containers)
{
    if (!rule.pending.exchange(false))
        return;
    const int shown = visibleGroup(rule);
    // Every group is hidden first, so an id listed in several groups ends visible only if it is in
    // the shown group; with -1, all stay hidden.
    for (const auto& group : rule.groups)
        for (const int id : group)
            containerFor(containers, id).setVisible(false);
    if (shown >= 0)
        for (const int id : rule.groups[static_cast<std::size_t>(shown)])
            containerFor(containers, id).setVisible(true);
}
