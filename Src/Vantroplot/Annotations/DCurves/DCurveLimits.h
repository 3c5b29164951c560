#pragma once
// The limits of a fitted curve and their editing with the mouse, free of any
// window: the curve hands in a mapping between world X (dates) and device x and
// gets back where its limits lie, which one a press picks and where a move puts it.
//
// Values: a curve's saved limits are the 24-byte "ViewDCurve" record (left, right,
// extension length), each finite, the extension not negative. A record that is not
// exactly that is refused and the caller keeps its own values.
// Threads: plain values; one curve is edited on the user-interface thread.
#include <QByteArray>
#include <QString>
#include <functional>

struct SViewDCurve
{
    double left = 0.0;
    double right = 0.0;
    double extension = 0.0;   // world X units past the right limit, >= 0

    double ExtensionEnd() const { return right + extension; }
};

// Which limit the mouse moves.
enum EDCurveTarget : int {
    DCurveTarget_None = 0,
    DCurveTarget_Place = 1,     // a new curve follows the pointer
    DCurveTarget_Left = 2,
    DCurveTarget_Right = 3,
    DCurveTarget_ExtEnd = 4,
};

// Device pixels within which a press takes a limit line, and a limit keeps from its neighbour.
inline constexpr int DCurveLimitSlack = 5;

// The 24-byte record of the limits.
QByteArray DCurveView_Pack(const SViewDCurve& view);
// Reads a stored record: data-tree type `type` must be 32 (blob) and `bytes` exactly 24
// bytes of finite doubles with a non-negative extension. False (and `why`) otherwise;
// `view` is then untouched.
bool DCurveView_Unpack(int type, const QByteArray& bytes, SViewDCurve& view, QString* why = nullptr);

// Half a pen of 12 px or more, else 5 px: how far from the line a context click may land.
int DCurve_HitTolerance(int penWidth);

// The limits being edited. The mapping is given per call, so a rescaled axis is
// always honoured. Ending an edit calls the refit given at construction.
class DCurveLimitEditor
{
public:
    struct SMapping
    {
        std::function<int(double)> world2dev;     // world X -> device x
        std::function<double(int)> dev2world;     // device x -> world X
        double viewMin = 0.0;                     // world X range of the view
        double viewMax = 0.0;
    };

    explicit DCurveLimitEditor(std::function<void()> refit = {}) : m_refit(std::move(refit)) {}

    const SViewDCurve& View() const { return m_view; }
    // A loaded or pasted record; left > right is kept as given (the refit orders it).
    void SetView(const SViewDCurve& view) { m_view = view; }
    int Target() const { return m_target; }
    bool IsEditing() const { return m_editing; }

    // Picks the limit within the slack of `px` (left, right, extension end in this
    // order); true when one was picked.
    bool EditHitTest(const SMapping& map, int px);
    // Moves the picked limit to `px` while editing (or while placing, `placing`):
    // placing puts the right limit at the pointer, the left and the extension a
    // quarter of the view range before and after it; a limit never comes within
    // the slack of its neighbour. False when nothing moved.
    bool DoMouseMove(const SMapping& map, int px, bool placing = false);
    // Starts (1) or ends (0) an edit; ending a running edit refits. Returns `on`.
    int DoItemEdit(int on);
    // Drops the edit without a refit (focus lost).
    void Cancel() { m_editing = false; }
    void SetTarget(int target) { m_target = target; }

private:
    SViewDCurve m_view;
    int m_target = DCurveTarget_Place;
    bool m_editing = false;
    std::function<void()> m_refit;
};
