#pragma once

#include "ui/framework/DesignRecords.h"

#include <functional>
#include <map>
#include <vector>

class UIContainer;

// How the editor applies a design's rules. Recording runs in parameter listeners on any
// thread: it only stores integers and pending marks, never allocates or locks. Evaluation
// runs on the message thread and touches containers.

// A changed value as a rule records it: truncated towards zero (0 for NaN).
int truncatedRuleValue(float value) noexcept;
// The value at the editor's start: rounded to nearest, halves away from zero.
int roundedRuleValue(float value) noexcept;

// Records a changed parameter: in every enable rule its first condition on the parameter,
// and the first visibility rule on it. Sets pending only where something was recorded.
void recordRuleValue(const std::vector<EnableRule*>& enableRules, const std::vector<VisibilityRule*>& visibilityRules,
                     int parameterIndex, float value) noexcept;

// Every condition and visibility rule takes the rounded current value of its parameter.
// A visibility rule is then pending; an enable rule only when it has conditions.
void recordInitialRuleValues(const std::vector<EnableRule*>& enableRules,
                             const std::vector<VisibilityRule*>& visibilityRules,
                             const std::function<float(int parameterIndex)>& valueOf);

bool conditionHolds(const EnableCondition& condition, bool anyCondition) noexcept;
// Whether the rule's targets are inactive for the recorded values.
bool ruleMakesInactive(const EnableRule& rule) noexcept;
// The group a visibility rule shows; -1 when its value names none.
int visibleGroup(const VisibilityRule& rule) noexcept;

using ContainerMap = std::map<int, UIContainer*>;

// When pending: sets every target's inactive state and clears the mark. A target without
// a container throws std::out_of_range("invalid map<K, T> key").
void evaluateEnableRule(EnableRule& rule, const ContainerMap& containers);
// When pending: hides every group, shows the chosen one and clears the mark.
void evaluateVisibilityRule(VisibilityRule& rule, const ContainerMap& containers);
