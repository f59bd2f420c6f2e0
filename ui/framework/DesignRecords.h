#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Page;
class UIContainer;

// An atomic that design records can be copied with: rule values are recorded by parameter
// listeners on any thread and read by the editor's timer on the message thread.
template <typename T>
class SharedValue
{
public:
    SharedValue(T v = {}) noexcept : value(v) {}
    SharedValue(const SharedValue& other) noexcept : value(other.load()) {}
    SharedValue& operator=(const SharedValue& other) noexcept
    {
        store(other.load());
        return *this;
    }
    SharedValue& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }
    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load(std::memory_order_acquire); }
    void store(T v) noexcept { value.store(v, std::memory_order_release); }
    T exchange(T v) noexcept { return value.exchange(v, std::memory_order_acq_rel); }

private:
    std::atomic<T> value;
};

// One control of a design: which container shows the parameter under its control id.
struct ControlDescription
{
    ControlDescription() = default;
    ControlDescription(std::string label, int typeCode, std::vector<int> extraParameterIndices,
                       std::vector<std::string> options, std::vector<bool> separators, std::vector<float> values);

    std::string label;
    int typeCode = -1;  // negative: no container
    std::vector<int> extraParameterIndices;
    std::vector<std::string> options;
    std::vector<bool> separators { false, false };
    std::vector<float> values;
    std::uint32_t colour = 0xff000000;  // the section's colour, written by the editor
    UIContainer* prebuilt = nullptr;    // a container the design made itself; not owned
};

// One watched parameter of an enable rule.
struct EnableCondition
{
    int parameterIndex = 0;
    std::vector<int> acceptedValues;  // empty: any non-zero value (greater than 0 in any mode)
    SharedValue<int> currentValue { 0 };
};

// Switches a group of containers between active and inactive.
struct EnableRule
{
    EnableRule(std::vector<EnableCondition> conditions, std::vector<int> targetIds);

    std::vector<EnableCondition> conditions;
    std::vector<int> targetIds;
    bool anyCondition = false;  // false: all conditions must hold
    SharedValue<bool> pending { false };
};

// Shows one group of controls out of several.
struct VisibilityRule
{
    int parameterIndex = 0;
    std::vector<std::vector<int>> groups;
    SharedValue<bool> pending { false };
    SharedValue<int> currentValue { 0 };
};

// A product's interface as data: controls, pages with sections, and the rules that grey out
// and hide controls. The editor owns the design; the design owns its rule records and hands
// out the same stored lists at every call, so the editor's timer copies nothing.
class PluginDesign
{
public:
    PluginDesign() = default;
    virtual ~PluginDesign();

    virtual const std::vector<EnableRule*>& getEnableRules() const { return enableRules; }
    virtual const std::vector<VisibilityRule*>& getVisibilityRules() const { return visibilityRules; }
    virtual juce::Colour colourForName(const std::string& name) const;
    virtual int getRefreshRate() const { return 60; }
    virtual std::vector<Page*> getPages() = 0;
    virtual std::map<int, ControlDescription> createControlDescriptions() = 0;
    virtual juce::Image getLogoImage() const { return {}; }
    virtual juce::Image getExtraHeaderImage() const { return {}; }
    virtual juce::XmlElement* getLogoDrawable() const { return nullptr; }
    virtual std::vector<juce::String> getPresetCategories() const { return {}; }
    virtual bool getHeaderOption() const { return false; }

    // A map from a design's table: when an id occurs twice the first description wins.
    static std::map<int, ControlDescription> controlMap(const std::vector<std::pair<int, ControlDescription>>& table);

    std::vector<Page*> pages;  // not owned by the base
    std::map<int, ControlDescription> controls;

protected:
    // Creates a rule owned by the design; a published one is handed out by the getters.
    EnableRule& addEnableRule(EnableRule rule, bool published);
    VisibilityRule& addVisibilityRule(VisibilityRule rule);

private:
    std::vector<std::unique_ptr<EnableRule>> ownedEnableRules;
    std::vector<std::unique_ptr<VisibilityRule>> ownedVisibilityRules;
    std::vector<EnableRule*> enableRules;
    std::vector<VisibilityRule*> visibilityRules;
};
