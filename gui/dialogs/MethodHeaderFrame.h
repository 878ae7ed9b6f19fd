// The title bar drawn above a listed method's editor frame: the method's position, name and summary, the
// switch that turns the method on and off, and the image that deletes it.
#pragma once

#include <QString>
#include <QWidget>

namespace qorv {

class TBatchMethod;
class TMethodFrame;

// The title bar of a listed method.
class TMethodHeaderFrame final : public QWidget {
    Q_OBJECT

public:
    explicit TMethodHeaderFrame(QWidget* parent);

    void SetMethod(TBatchMethod* method);
    void SetEditorFrame(TMethodFrame* frame) { editorFrame_ = frame; }
    void SetIndex(int index);
    void SetExpanded(bool expanded);
    bool Expanded() const { return expanded_; }
    int Index() const { return index_; }
    const QString& Caption() const { return caption_; }
    // Recomputes the caption and its hint from the method, the index and "main.methoddescription".
    void UpdateCaption();

    // What the title, the check images and the delete image do when clicked.
    void ClickTitle();
    void ClickChecked();
    void ClickUnchecked();
    void ClickDelete();

    // Where the switch and the delete image are drawn, in the frame's coordinates.
    QRect CheckRect() const;
    QRect DeleteRect() const;

    QSize sizeHint() const override;

signals:
    void titleClicked();
    void deleteClicked();
    // The Active flag was switched here.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect ButtonsRect() const;
    void ControlChanged();

    TBatchMethod* method_ = nullptr;
    TMethodFrame* editorFrame_ = nullptr;
    int index_ = 0;
    bool expanded_ = false;
    QString caption_;
};

} // namespace qorv
