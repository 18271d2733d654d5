#pragma once
// Helpers of the plug-in tests: detail rules built in memory in the layout
// the agent hands over, output buffers with their capacities, the loaded
// libNOLK.so and the fixture pages.

#include "shared/VeltPlugin.h"

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velt::nolk::test {

// A detail rule as the agent's records view it.
class DetailRule {
public:
    using Item = std::array<std::string, 4>;  // start mark, end mark, cut text, cut selector

    explicit DetailRule(std::string patentType = "") { m_type = std::move(patentType); }

    DetailRule& Field(std::string name, std::int32_t kind, std::string delimiter, std::vector<Item> items) {
        m_fields.push_back({std::move(name), kind, std::move(delimiter), std::move(items)});
        return *this;
    }
    // A kind-1 field with one item.
    DetailRule& Field(std::string name, Item item, std::string delimiter = "") {
        return Field(std::move(name), 1, std::move(delimiter), {std::move(item)});
    }

    const VeltDetailPatentRule* View() {
        m_itemViews.clear();
        m_fieldViews.clear();
        for (const FieldData& f : m_fields) {
            std::vector<VeltRuleItem>& items = m_itemViews.emplace_back();
            for (const Item& i : f.items) items.push_back({i[0].c_str(), i[1].c_str(), i[2].c_str(), i[3].c_str()});
        }
        for (std::size_t k = 0; k < m_fields.size(); ++k)
            m_fieldViews.push_back({m_fields[k].name.c_str(), m_fields[k].kind, m_fields[k].delimiter.c_str(),
                                    m_itemViews[k].empty() ? nullptr : m_itemViews[k].data(),
                                    static_cast<std::int32_t>(m_itemViews[k].size())});
        m_view = {1, m_type.c_str(), m_fieldViews.empty() ? nullptr : m_fieldViews.data(),
                  static_cast<std::int32_t>(m_fieldViews.size())};
        return &m_view;
    }

private:
    struct FieldData {
        std::string name;
        std::int32_t kind;
        std::string delimiter;
        std::vector<Item> items;
    };
    std::string m_type;
    std::deque<FieldData> m_fields;
    std::deque<std::vector<VeltRuleItem>> m_itemViews;
    std::vector<VeltFieldRule> m_fieldViews;
    VeltDetailPatentRule m_view{};
};

// Output buffers, each filled with `fill` bytes and terminated at the start
// (as the agent empties them), with one guard byte past each capacity.
class Outputs {
public:
    explicit Outputs(std::int32_t size = 10240, std::size_t count = VELT_DETAIL_OUTPUT_COUNT) : m_sizes(count, size) {
        for (std::size_t i = 0; i < count; ++i) {
            m_storage.emplace_back(static_cast<std::size_t>(size) + 1, kGuard);
            m_storage.back()[0] = '\0';
        }
        for (auto& s : m_storage) m_pointers.push_back(s.data());
    }
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;
    // Gives buffer i another capacity (and a fresh, empty buffer).
    void Resize(std::size_t i, std::int32_t size) {
        m_sizes[i] = size;
        m_storage[i].assign(static_cast<std::size_t>(size) + 1, kGuard);
        if (size > 0) m_storage[i][0] = '\0';
        m_pointers[i] = m_storage[i].data();
    }
    void Set(std::size_t i, const std::string& text) {
        if (text.size() + 1 > static_cast<std::size_t>(m_sizes[i])) throw std::logic_error("text does not fit");
        std::memcpy(m_storage[i].data(), text.c_str(), text.size() + 1);
    }
    std::string operator[](std::size_t i) const { return std::string(m_storage[i].data()); }
    // True when no buffer was written past its capacity.
    bool GuardsIntact() const {
        for (std::size_t i = 0; i < m_storage.size(); ++i)
            if (m_storage[i][static_cast<std::size_t>(m_sizes[i])] != kGuard) return false;
        return true;
    }
    char* const* Pointers() const { return m_pointers.data(); }
    const std::int32_t* Sizes() const { return m_sizes.data(); }

    static constexpr char kGuard = '\x7f';

private:
    std::deque<std::vector<char>> m_storage;
    std::vector<char*> m_pointers;
    std::vector<std::int32_t> m_sizes;
};

// libNOLK.so as the agent loads it, opened once per test program.
class Nolk {
public:
    static const Nolk& Get() {
        static const Nolk nolk;
        return nolk;
    }
    void* Symbol(const char* name) const { return ::dlsym(m_handle, name); }
    int Parse(const VeltDetailPatentRule* rule, const std::string& page, const Outputs& out) const {
        return m_parse(rule, page.data(), page.size(), out.Pointers(), out.Sizes());
    }
    VeltParseDetailPatentFn ParseFn() const { return m_parse; }

private:
    Nolk() {
        m_handle = ::dlopen(NOLK_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) throw std::runtime_error(std::string("libNOLK.so does not load: ") + ::dlerror());
        m_parse = reinterpret_cast<VeltParseDetailPatentFn>(::dlsym(m_handle, VELT_ENTRY_PARSE_DETAIL_PATENT));
        if (!m_parse) throw std::runtime_error("libNOLK.so lacks ParseDetailPatent");
    }
    void* m_handle = nullptr;
    VeltParseDetailPatentFn m_parse = nullptr;
};

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VELT_TEST_DATA_DIR) + "/plugin/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace velt::nolk::test
