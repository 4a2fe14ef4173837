#pragma once

#include <algorithm>
#include <unordered_map>
#include <vector>

// A small least-recently-used map: `order` runs from least to most recently used. Linear
// refreshes are fine for the few dozen entries it holds.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LRUCache
{
public:
    explicit LRUCache(int capacity)
        : m_capacity(capacity < 1 ? 1 : capacity)
    {
    }

    int capacity() const { return m_capacity; }
    int count() const { return int(m_store.size()); }
    const std::vector<Key> &order() const { return m_order; }

    const Value *get(const Key &key)
    {
        auto it = m_store.find(key);
        if (it == m_store.end())
            return nullptr;
        refresh(key);
        return &it->second;
    }

    const Value *peek(const Key &key) const
    {
        auto it = m_store.find(key);
        return it == m_store.end() ? nullptr : &it->second;
    }

    void set(const Key &key, Value value)
    {
        m_store[key] = std::move(value);
        refresh(key);
        while (int(m_order.size()) > m_capacity) {
            m_store.erase(m_order.front());
            m_order.erase(m_order.begin());
        }
    }

    void remove(const Key &key)
    {
        m_store.erase(key);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), key), m_order.end());
    }

    void removeAll()
    {
        m_store.clear();
        m_order.clear();
    }

private:
    void refresh(const Key &key)
    {
        m_order.erase(std::remove(m_order.begin(), m_order.end(), key), m_order.end());
        m_order.push_back(key);
    }

    int m_capacity;
    std::unordered_map<Key, Value, Hash> m_store;
    std::vector<Key> m_order;
};
