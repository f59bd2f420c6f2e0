/*
 * Constructors for the design records, PluginDesign's default colour lookup, table-to-map
 * conversion and ownership of its rule records.
 */
#include "ui/framework/DesignRecords.h"

ControlDescription::ControlDescription(std::string l, int code, std::vector<int> extras, std::vector<std::string> o,
                                       std::vector<bool> s, std::vector<float> v)
    : label(std::move(l)), typeCode(code), extraParameterIndices(std::move(extras)), options(std::move(o)),
      separators(std::move(s)), values(std::move(v))
{
}

EnableRule::EnableRule(std::vector<EnableCondition> c, std::vector<int> targets)
    : conditions(std::move(c)), targetIds(std::move(targets))
{
}

PluginDesign::~PluginDesign() = default;

juce::Colour PluginDesign::colourForName(const std::string& name) const
{
    // One fixed colour for the name None, another for every other name.
    return juce::Colour(name == "None" ? 0xff1d1d1du : 0xffeee2dfu);
}

std::map<int, ControlDescription> PluginDesign::controlMap(
    const std::vector<std::pair<int, ControlDescription>>& table)
{
    std::map<int, ControlDescription> map;
    for (const auto& [id, description] : table)
        map.emplace(id, description);
    return map;
}

EnableRule& PluginDesign::addEnableRule(EnableRule rule, bool published)
{
    // Each rule has its own heap allocation, so the returned reference and the pointers in the
    // published lists stay valid as the owning vector grows.
    ownedEnableRules.push_back(std::make_unique<EnableRule>(std::move(rule)));
    // An unpublished rule is still owned and returned, but getEnableRules never hands it out.
    if (published)
        enableRules.push_back(ownedEnableRules.back().get());
    return *ownedEnableRules.back();
}

VisibilityRule& PluginDesign::addVisibilityRule(VisibilityRule rule)
{
    ownedVisibilityRules.push_back(std::make_unique<VisibilityRule>(std::move(rule)));
    visibilityRules.push_back(ownedVisibilityRules.back().get());
    return *ownedVisibilityRules.back();
}
