#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include "app/dog/skin.hpp"

class QLabel;

namespace yipp {

// One mood of a skin in the Dog tab: the portrait fitted into a small box, its name below.
class MoodPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr QSizeF fitting{56, 40};  // points the portrait is fitted into
    static constexpr QSizeF frame{56, 40};    // points the portrait is centred in

    explicit MoodPreview(DogMood mood, QWidget* parent = nullptr);

    DogMood mood() const { return mood_; }
    void display(Skin& skin);
    const QImage& image() const { return image_; }

    // The portrait at its display size, centred in `frame` on a transparent image of
    // `devicePixelRatio` pixels per point; pixel art keeps hard pixel edges.
    static QImage render(Skin& skin, DogMood mood, double devicePixelRatio);
    // "napping" → "Napping".
    static QString caption(DogMood mood);

private:
    DogMood mood_;
    QImage image_;
    QLabel* picture_;
};

}  // namespace yipp
