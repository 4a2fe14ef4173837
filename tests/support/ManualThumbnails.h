#pragma once

#include "platform/ThumbnailGenerator.h"

#include "TestWait.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// What the generator makes of the file, waited for (a null image when it made none).
inline QImage generatedThumbnail(ThumbnailGenerator &generator, const QString &path, double edge, double scale)
{
    auto got = std::make_shared<std::optional<QImage>>();
    auto mutex = std::make_shared<std::mutex>();
    generator.generate(path, edge, scale, [got, mutex](const QImage &image) {
        std::lock_guard lock(*mutex);
        *got = image;
    });
    TestWait::until([&] {
        std::lock_guard lock(*mutex);
        return got->has_value();
    }, 60000);
    std::lock_guard lock(*mutex);
    return got->value_or(QImage());
}

// A thumbnail maker that records each request and answers only when a test calls its completion,
// in any order; a cancelled request is marked, not dropped.
class ManualThumbnails final : public ThumbnailGenerator
{
public:
    struct Pending
    {
        QString path;
        Completion completion;
        bool cancelled = false;
    };
    class Req final : public Request
    {
    public:
        explicit Req(Pending *p) : pending(p) {}
        void cancel() override { pending->cancelled = true; }
        Pending *pending;
    };
    std::shared_ptr<Request> generate(const QString &path, double edge, double scale, Completion completion) override
    {
        if (passTo) {
            ++passed;
            return passTo->generate(path, edge, scale, [this, completion](const QImage &image) {
                completion(image);
                ++passedDone;
            });
        }
        requests.push_back(std::make_unique<Pending>(Pending{path, std::move(completion)}));
        return std::make_shared<Req>(requests.back().get());
    }
    // The first request for a file of this name.
    Pending *find(const QString &name)
    {
        for (const auto &p : requests)
            if (p->path.endsWith(QLatin1Char('/') + name))
                return p.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<Pending>> requests;
    // When set, requests go to this maker (the real one) instead.
    ThumbnailGenerator *passTo = nullptr;
    std::atomic<int> passed = 0;
    std::atomic<int> passedDone = 0;
};
