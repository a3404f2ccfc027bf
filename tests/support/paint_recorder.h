#pragma once

// What a widget paints, recorded as geometry rather than pixels, for tests that compare it with
// what Qt's own widgets paint.

#include <QBrush>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <vector>

// What a widget paints, as geometry rather than pixels (the box draws without shaping, Qt's box
// may not place glyphs to the same fraction of a pixel): the runs of text and the thin bars in
// the text's colour (carets), where they fall before any clipping, in the widget's coordinates.
struct Painted {
    struct Run {
        QRectF rect; // from the run's pen position, its advance wide, a line high
        QString text;
        qreal inkRight; // where its last character that is not white space ends
        qreal inkLeft;  // where its first character that is not a space starts
    };
    std::vector<Run> runs;
    std::vector<QRectF> carets;
    std::vector<QRectF> highlights; // rectangles filled in the selection's colour
};

class PaintRecorder final : public QPaintEngine {
public:
    PaintRecorder(Painted& painted, const QColor& caretColour, const QColor& highlight)
        : QPaintEngine(QPaintEngine::AllFeatures), m_painted(painted), m_caretColour(caretColour),
          m_highlight(highlight) {}
    bool begin(QPaintDevice* /*device*/) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) {
            m_transform = state.transform();
        }
        if (state.state() & QPaintEngine::DirtyBrush) {
            m_brush = state.brush();
        }
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF rect = m_transform.mapRect(rects[i]);
            if (rect.width() <= 2 && m_brush.style() == Qt::SolidPattern &&
                m_brush.color() == m_caretColour) {
                m_painted.carets.push_back(rect);
            } else if (highlights()) {
                m_painted.highlights.push_back(rect);
            }
        }
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawTextItem(const QPointF& point, const QTextItem& item) override {
        const QString text = item.text();
        QString ink = text;
        while (!ink.isEmpty() && ink.back().isSpace()) {
            ink.chop(1);
        }
        const QFontMetricsF metrics(item.font());
        const QRectF rect = m_transform.mapRect(QRectF(
            point.x(), point.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        // Right to left, the white space at the end of a run is at its left.
        const bool rightToLeft = item.renderFlags() & QTextItem::RightToLeft;
        const qreal inkRight = rightToLeft || ink.isEmpty()
                                   ? rect.right()
                                   : rect.left() + metrics.horizontalAdvance(ink);
        // Spaces before the text are drawn as nothing, in a run of their own or not (Qt's box
        // draws a preedit as a run of its own, and the spaces before it as another).
        qsizetype spaces = 0;
        while (!rightToLeft && spaces < text.size() && text.at(spaces) == QLatin1Char(' ')) {
            ++spaces;
        }
        const qreal inkLeft = rect.left() + metrics.horizontalAdvance(text.left(spaces));
        if (!ink.isEmpty()) {
            m_painted.runs.push_back({rect, text, inkRight, inkLeft});
        }
    }
    void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override {}
    void drawPath(const QPainterPath& path) override {
        if (highlights()) {
            for (const QPolygonF& polygon : path.toSubpathPolygons(m_transform)) {
                m_painted.highlights.push_back(polygon.boundingRect());
            }
        }
    }
    void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}

private:
    bool highlights() const {
        return m_brush.style() == Qt::SolidPattern && m_brush.color() == m_highlight;
    }

    Painted& m_painted;
    QColor m_caretColour;
    QColor m_highlight;
    QTransform m_transform;
    QBrush m_brush;
};

class PaintProbe final : public QPaintDevice {
public:
    PaintProbe(const QWidget& widget, const QColor& caretColour, const QColor& highlight)
        : m_widget(widget), m_engine(m_painted, caretColour, highlight) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const Painted& painted() const { return m_painted; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_widget.width();
        case PdmHeight:
            return m_widget.height();
        case PdmWidthMM:
            return m_widget.widthMM();
        case PdmHeightMM:
            return m_widget.heightMM();
        case PdmNumColors:
            return m_widget.colorCount();
        case PdmDepth:
            return m_widget.depth();
        case PdmDpiX:
            return m_widget.logicalDpiX();
        case PdmDpiY:
            return m_widget.logicalDpiY();
        case PdmPhysicalDpiX:
            return m_widget.physicalDpiX();
        case PdmPhysicalDpiY:
            return m_widget.physicalDpiY();
        case PdmDevicePixelRatio:
            return m_widget.devicePixelRatio();
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(m_widget.devicePixelRatioF() * devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    const QWidget& m_widget;
    Painted m_painted;
    mutable PaintRecorder m_engine;
};

// What a box's view paints now.
inline Painted paintedBy(QWidget* viewport) {
    PaintProbe probe(*viewport, viewport->palette().color(QPalette::Text),
                     viewport->palette().color(QPalette::Highlight));
    viewport->render(&probe, QPoint(), QRegion(), QWidget::RenderFlags());
    return probe.painted();
}
