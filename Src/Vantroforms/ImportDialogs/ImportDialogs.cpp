/*
 * Builds and runs the dialogs that import text files of prices and short positions into data sets.
 * A shared frame lays out the controls and drives one cycle: choosing a style loads its template
 * and drops held records, Parse fills the records and the preview, Save writes them, and
 * UpdateStatus sets the buttons to match. The derived dialogs supply the reading and the writing,
 * and restore the path and style when they open. Records live in the dialog between Parse and
 * Save, so the two can be repeated independently.
 */
#include "ImportDialogs.h"

#include "ManageParsersDlg.h"

#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "ParsingStyles.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace ImportDialogs_detail {

// Label and pattern alternate between bars and a double bar ends the list, as in MFC file filters.
// Text files lead here and CSV files lead in kShortsFilter, in step with the default extensions
// txt and csv that the dialogs pass.
const QString kEoDFilter = QStringLiteral(
    "Text files (*.txt)|*.txt|Comma Separated Variable files (*.csv)|*.csv|"
    "Vantrodesk Dataset Import files (.Vdesk#Dataset)|*.Vdesk#Dataset|All files (*.*)|*.*||");
const QString kShortsFilter = QStringLiteral(
    "Comma Separated Variable files (*.csv)|*.csv|Text files (*.txt)|*.txt|"
    "Tickmoor Dataset Import files (.Vdesk#Dataset)|*.Vdesk#Dataset|All files (*.*)|*.*||");
const QString kNote = QStringLiteral("Recursively searches the Tickmoor Datastore updating all encountered OHLCv data sets.");

const QString kFilename = QStringLiteral("Filename");
const QString kFormat = QStringLiteral("Format");
const QString kOverwrite = QStringLiteral("Overwrite");

QString NoteKindText(ImportLineNote::Kind kind, const QString& repeated)
{
    // Bad leaves the switch and shares the final return, which also serves a value outside the
    // enumeration.
    switch (kind) {
    case ImportLineNote::Repeated: return repeated;
    case ImportLineNote::Overlong: return QStringLiteral("Bad line: too long");
    case ImportLineNote::Bad: break;
    }
    return QStringLiteral("Bad line");
}

// The settings item of a store importer: the node's attribute named after the
// dialog class, with the older layout (values as its attributes, path and style
// as attributes of the node itself) moved in.
DovraField DeclareSettings(const DovraField& node, const QString& className)
{
    const DovraField settings = node.r_Attr().DeclareItem(className, DovraData(QString()));
    // Values held as attributes of the settings item become its items, which is where
    // OpenWithSettings looks for them.
    for (const QString& key : {kFilename, kFormat, kOverwrite})
        DovraRefactor_Move(settings.r_Attr(), settings, key);
    DovraRefactor_Delete(node.r_Attr(), kFilename);
    DovraRefactor_Delete(node.r_Attr(), kFormat);
    return settings;
}

} // namespace ImportDialogs_detail

using namespace ImportDialogs_detail;

// Builds the controls for the whole family and adapts them to the frame. The period buttons exist
// even when hidden, because Period reads them and then answers Daily; the synthesis boxes are
// created only on request, so m_synth may be empty.
ImportDialogFrame::ImportDialogFrame(const Frame& frame, const DovraField* formats, QWidget* parent)
    : VantroformsDialog(frame.className, frame.templateId, frame.caption, parent), m_frame(frame)
{
    if (formats)
        m_formats = formats->r_Object();
    auto* top = new QVBoxLayout(this);
    if (!frame.note.isEmpty())
        top->addWidget(new QLabel(frame.note, this));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Import filename:"), this), 0, 0);
    m_file = SetId(new QLineEdit(this), 1009);
    m_file->setMaxLength(127);
    grid->addWidget(m_file, 0, 1);
    auto* browse = SetId(new QPushButton(QStringLiteral("..."), this), 1010);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Import parsing style"), this), 1, 0);
    m_styles = SetId(new QComboBox(this), 1016);
    m_styles->setEditable(false);
    grid->addWidget(m_styles, 1, 1);
    m_manage = SetId(new QPushButton(QStringLiteral("Manage..."), this), 2011);
    m_manage->setAutoDefault(false);
    grid->addWidget(m_manage, 1, 2);
    m_templateLabel = SetId(new QLabel(this), 1017);
    m_templateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A template is one long line: it wraps at its blanks within the dialog's width
    // rather than widening the dialog past the screen.
    m_templateLabel->setWordWrap(true);
    m_templateLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(m_templateLabel, 2, 1, 1, 2);
    top->addLayout(grid);

    auto* options = new QHBoxLayout;
    auto* periodLabel = new QLabel(QStringLiteral("Data Period:"), this);
    periodLabel->setVisible(frame.period);
    options->addWidget(periodLabel);
    m_yearly = SetId(new QRadioButton(QStringLiteral("Yearly"), this), 1019);
    m_monthly = SetId(new QRadioButton(QStringLiteral("Monthly"), this), 1020);
    m_daily = SetId(new QRadioButton(QStringLiteral("Daily"), this), 1021);
    m_daily->setChecked(true);
    for (QRadioButton* r : {m_yearly, m_monthly, m_daily}) {
        r->setVisible(frame.period);
        options->addWidget(r);
    }
    m_overwrite = SetId(new QCheckBox(QStringLiteral("Overwrite"), this), 2008);
    options->addWidget(m_overwrite);
    if (frame.synthesis) {
        auto* box = new QGroupBox(QStringLiteral("Synthesized fields"), this);
        auto* row = new QHBoxLayout(box);
        // The control numbers run from 2031 for Open to 2034 for Close. The order matters beyond
        // the numbers: a box's index in m_synth is its bit in SynthChecked and EnableSynthesis.
        int id = 2031;
        for (const char* text : {"Open", "High", "Low", "Close"}) {
            QCheckBox* c = SetId(new QCheckBox(QLatin1String(text), box), id++);
            row->addWidget(c);
            m_synth << c;
            connect(c, &QCheckBox::clicked, this, [this] {
                // Other synthesis means other records: the parse is discarded.
                ClearRecords();
                m_preview->clear();
                UpdateStatus();
            });
        }
        options->addWidget(box);
    }
    options->addStretch();
    top->addLayout(options);

    auto* actions = new QHBoxLayout;
    m_parse = SetId(new QPushButton(QStringLiteral("Parse"), this), 1013);
    m_save = SetId(new QPushButton(QStringLiteral("Save"), this), 1018);
    actions->addWidget(m_parse);
    actions->addWidget(m_save);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    actions->addWidget(m_progress, 1);
    top->addLayout(actions);

    m_preview = SetId(new QTreeWidget(this), 1012);
    m_preview->setRootIsDecorated(false);
    m_preview->setUniformRowHeights(true);
    // The last column keeps its fitted width: a long note scrolls, it is not cut.
    m_preview->header()->setStretchLastSection(false);
    m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    top->addWidget(m_preview, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Summary"));
    m_summary->setWordWrap(true);
    top->addWidget(m_summary);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = SetId(buttons->addButton(QDialogButtonBox::Ok), 1);
    SetId(buttons->addButton(QDialogButtonBox::Cancel), 2);
    // Push buttons inside a QDialog are auto-default unless told otherwise, so keyboard focus
    // alone could make one of them the button that Enter presses.
    ok->setAutoDefault(false);
    m_parse->setAutoDefault(false);
    m_save->setAutoDefault(false);
    top->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &ImportDialogFrame::OnBnClickedImportFilename);
    // The activated signal answers the user's choice and not setCurrentIndex, so FillStyles can
    // rebuild the list without running the handler. Code that changes the selection has to call
    // the handler itself.
    connect(m_styles, &QComboBox::activated, this, &ImportDialogFrame::OnCboSelChangeImportFormat);
    connect(m_manage, &QPushButton::clicked, this, &ImportDialogFrame::OnBnClickedManage);
    connect(m_parse, &QPushButton::clicked, this, &ImportDialogFrame::OnBnClickedParse);
    connect(m_save, &QPushButton::clicked, this, &ImportDialogFrame::OnBnClickedSave);
    // Unlike activated, textChanged and toggled are also sent for changes made by code. They are
    // connected after the controls that UpdateStatus touches have been created, and after Daily
    // was checked.
    connect(m_file, &QLineEdit::textChanged, this, &ImportDialogFrame::UpdateStatus);
    for (QRadioButton* r : {m_yearly, m_monthly, m_daily})
        connect(r, &QRadioButton::toggled, this, &ImportDialogFrame::UpdateStatus);
    resize(760, 560);
}

QString ImportDialogFrame::RepeatedNoteText() const
{
    return QStringLiteral("Dropped: code already read");
}

BarPeriod ImportDialogFrame::Period() const
{
    // Yearly wins over Monthly, Monthly over Daily.
    if (m_yearly->isChecked())
        return BarPeriod::Yearly;
    return m_monthly->isChecked() ? BarPeriod::Monthly : BarPeriod::Daily;
}

QString ImportDialogFrame::FilePath() const { return m_file->text(); }
bool ImportDialogFrame::Overwrite() const { return m_overwrite->isChecked(); }

// Derives the button states afresh from what the dialog holds, so handlers call it after their
// changes. Save needs records; Parse needs both a path and a template, but whether the file exists
// only shows when it is read.
void ImportDialogFrame::UpdateStatus()
{
    m_save->setEnabled(HasRecords());
    m_templateLabel->setText(m_template);
    m_parse->setEnabled(!m_file->text().isEmpty() && !m_template.isEmpty());
    DoStatusUpdate();
}

// Rebuilds the list and places the selection, nothing more. Until OnCboSelChangeImportFormat runs,
// m_styleName and m_template still describe the earlier style, so callers follow this with that
// handler.
void ImportDialogFrame::FillStyles(const QString& selectName)
{
    m_styles->clear();
    QStringList names;
    for (const SParsingStyleEntry& e : ParsingStyles_SortedList(m_formats, m_frame.styleList)) {
        m_styles->addItem(e.sName, QVariant::fromValue(e.position));
        // Names are gathered in the same order as the items, so an index found in names is also
        // the index in the combo box.
        names << e.sName;
    }
    // With no style kept yet the first one is offered rather than an empty box; a
    // kept name that is gone leaves the box empty, as the user has to choose again.
    m_styles->setCurrentIndex(selectName.isEmpty() && !names.isEmpty() ? 0 : ParsingStyles_FindByPrefix(names, selectName));
}

// Makes the selected style current and drops what the former one produced, since records read with
// another template no longer match it. The template is loaded before OnStyleSelected, where
// PriceImportDialog compiles it, and UpdateStatus comes last so that it sees the emptied records
// and the new template.
void ImportDialogFrame::OnCboSelChangeImportFormat()
{
    m_preview->clear();
    m_preview->setColumnCount(0);
    ClearRecords();
    // An index of -1 means nothing is selected; the name and template then stay empty, which keeps
    // Parse disabled.
    m_styleName = m_styles->currentIndex() >= 0 ? m_styles->currentText() : QString();
    m_template.clear();
    if (!m_styleName.isEmpty())
        ParsingStyles_Template(m_formats, m_frame.styleList, m_styleName, m_template);
    OnStyleSelected();
    UpdateStatus();
}

void ImportDialogFrame::OnBnClickedImportFilename()
{
    VantroFileRequest request;
    request.open = true;
    request.title = QStringLiteral("Import File");
    request.defaultExt = m_frame.defaultExt;
    request.filter = m_frame.filter;
    request.fileName = m_file->text();
    QString chosen;
    // Another file changes only the path. Records already parsed stay, so Save can still write
    // them, and the price dialogs can add a further file to them.
    if (Vantro_FileDialog(request, chosen, this))
        m_file->setText(chosen);
    UpdateStatus();
}

void ImportDialogFrame::OnBnClickedManage()
{
    Guard("OnBnClickedManage", [this] {
        const DovraField list = m_formats.DeclareItem(m_frame.styleList);
        // The manager receives the address of a local variable, which holds because DoModal
        // returns before the variable goes out of scope.
        CManageParsersOHLCvDlg manager(&m_formats, &list, this);
        manager.DoModal();
        // The manager writes as the user works, so the styles are read again
        // whatever its answer; the selected style stays selected while it exists.
        FillStyles(m_styleName);
        // The template may have been edited under an unchanged name, so it is loaded again; this
        // drops the parsed records even if nothing was edited.
        OnCboSelChangeImportFormat();
    });
}

void ImportDialogFrame::OnBnClickedParse()
{
    CWaitCursor wait;
    Guard("OnBnClickedParse", [this] { Parse(); });
    // Progress calls are throttled and the last one may be skipped, so the bar is brought to its
    // end here.
    m_progress->setValue(m_progress->maximum());
    UpdateStatus();
}

void ImportDialogFrame::OnBnClickedSave()
{
    CWaitCursor wait;
    // The Save methods in the derived dialogs do not clear the records, so the same records can be
    // saved again, for example after Overwrite is ticked.
    Guard("OnBnClickedSave", [this] { Save(); });
    m_progress->setValue(m_progress->maximum());
    UpdateStatus();
}

// Resets the bar and returns the callback that readers and writers report through. The callback
// captures this, so it must not outlive the dialog; copies of it share one timer and so one
// repaint rhythm.
ImportProgress ImportDialogFrame::Progress(const QString& what)
{
    m_progress->setFormat(what + QStringLiteral(" %p%"));
    m_progress->setValue(0);
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [this, timer](qint64 done, qint64 total) {
        // Calls within 40 milliseconds of the last repaint return at once, so frequent reports
        // cost little.
        if (timer->elapsed() < 40)
            return;
        timer->restart();
        // The bar counts thousandths: 300 of 1200 gives 250, shown as 25%. Capping done at total
        // keeps the value within 1000, and a total of zero gives 0 instead of a division by zero.
        // The product is formed in 64 bits before the cast to int.
        m_progress->setValue(total > 0 ? int(qMin<qint64>(done, total) * 1000 / total) : 0);
        // Painting goes on; clicks and keys wait until the operation ends.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// Fills the preview in two passes: the sampled rows with their notes, then a row for each note
// whose line was not sampled. Line and note take the first two columns, so cell i of a row belongs
// in column i + 2. heldBefore affects only the summary text.
void ImportDialogFrame::ShowParse(const QStringList& headings, const ImportParseSummary& s, qsizetype heldBefore)
{
    m_preview->clear();
    // Why a line was dropped stands beside its number, where the eye starts, not
    // past the fields at the far right.
    QStringList header{QStringLiteral("Line"), QStringLiteral("Note")};
    header += headings;
    m_preview->setColumnCount(int(header.size()));
    m_preview->setHeaderLabels(header);
    constexpr int noteColumn = 1;
    constexpr int firstField = 2;
    // Without such a heading this is -1, which matches no field column, so bad lines then show no
    // cells at all.
    const int originalColumn = int(header.indexOf(QStringLiteral("Original Data")));

    auto noteText = [this](const ImportLineNote& n) {
        return NoteKindText(n.kind, RepeatedNoteText()) + QStringLiteral(": ") + n.sText;
    };
    auto setNote = [&](QTreeWidgetItem* item, const ImportLineNote& n) {
        const QString note = noteText(n);
        item->setText(noteColumn, note);
        // The whole reason wherever the pointer rests on its row.
        const QString tip = QStringLiteral("Line %1: %2").arg(n.nLine).arg(note);
        for (int c = 0; c < header.size(); ++c)
            item->setToolTip(c, tip);
    };
    // Finds a note by line number without searching the list for each row. The pointers refer into
    // s.notes, which must stay unchanged while they are used; if a line has two notes, the later
    // one replaces the earlier.
    QHash<qsizetype, const ImportLineNote*> noteOfLine;
    for (const ImportLineNote& n : s.notes)
        noteOfLine.insert(n.nLine, &n);

    // Items are created without a parent and handed over in one call below, from which point the
    // tree owns them.
    QList<QTreeWidgetItem*> rows;
    QSet<qsizetype> shown;
    for (const ImportPreviewRow& r : s.firstRows) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::number(r.nLine));
        const ImportLineNote* n = noteOfLine.value(r.nLine);
        // A line that gave no record shows none of what was read from it (a date
        // that is no date is not previewed as one); only the line itself stays.
        const bool bad = !r.bKept && n && n->kind != ImportLineNote::Repeated;
        // Stops at whichever ends first, the cells or the headings. With two headings the header
        // has four entries, so i takes 0 and 1, and a third cell is ignored.
        for (int i = 0; i < r.cells.size() && firstField + i < header.size(); ++i) {
            if (!bad || firstField + i == originalColumn)
                item->setText(firstField + i, r.cells[i]);
        }
        if (n) {
            setNote(item, *n);
            shown.insert(r.nLine);
        }
        rows << item;
    }
    // Rows for the remaining notes follow the sampled rows; the two groups are not merged by line
    // number.
    for (const ImportLineNote& n : s.notes) {
        if (shown.contains(n.nLine))
            continue;
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::number(n.nLine));
        setNote(item, n);
        rows << item;
    }
    m_preview->addTopLevelItems(rows);
    // Every column as wide as what it holds, the notes too: a reason is read
    // whole (scrolling sideways), never cut at the view's edge.
    for (int c = 0; c < m_preview->columnCount(); ++c)
        m_preview->resizeColumnToContents(c);
    // Records count what the dialog holds, and so what Save writes: an earlier
    // Parse's records stay until the style changes.
    QString text = QStringLiteral("Lines read: %1, records kept: %2").arg(s.nLines).arg(s.nRecords + heldBefore);
    // With 25 new records and 40 held before, the text reads "records kept: 65 (40 from an earlier
    // Parse)".
    if (heldBefore > 0)
        text += QStringLiteral(" (%1 from an earlier Parse)").arg(heldBefore);
    text += QStringLiteral(", bad lines: %1").arg(s.nBad);
    if (s.nRepeated > 0)
        text += QStringLiteral(", lines dropped for a code already read: %1").arg(s.nRepeated);
    // Fewer notes than dropped lines means the list was cut short. With 120 bad lines, 10 repeated
    // ones and 100 notes, the text adds that the first 100 are listed.
    if (s.notes.size() < s.nBad + s.nRepeated)
        text += QStringLiteral(" (the first %1 listed)").arg(s.notes.size());
    if (s.bLatin1)
        text += QStringLiteral("; the file is not UTF-8: read as Latin-1");
    // The first bad line's reason where the user reads the outcome.
    for (const ImportLineNote& n : s.notes) {
        if (n.kind != ImportLineNote::Repeated) {
            text += QStringLiteral("\nFirst bad line: %1, %2").arg(n.nLine).arg(noteText(n));
            break;
        }
    }
    m_summary->setText(text);
}

// Appends below the present text, whereas ShowParse replaces it, so the results of several Saves
// gather under one Parse until the next.
void ImportDialogFrame::AddSummaryText(const QString& text)
{
    m_summary->setText(m_summary->text().isEmpty() ? text : m_summary->text() + QStringLiteral("\n") + text);
}

// Puts the failures into a single event, the count first and then one message for each, so that
// the user is not told of them one at a time. An empty list raises nothing.
void ImportDialogFrame::ReportFailed(const QStringList& failed) const
{
    if (failed.isEmpty())
        return;
    Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    ev.Module_(ClassName() + QStringLiteral("::OnBnClickedSave"));
    ev.Message(QStringLiteral("%1 data set(s) not written").arg(failed.size()));
    for (const QString& f : failed)
        ev.Message(f);
    ev.Advice(QStringLiteral("The other data sets were written")).Cancel(true);
}

// Returns a mask in which bit i stands for box i: Open and Close give 1 + 8 = 9. A ticked but
// disabled box is left out, because its price is read from the file. Without synthesis boxes the
// result is 0.
unsigned ImportDialogFrame::SynthChecked() const
{
    unsigned bits = 0;
    for (int i = 0; i < m_synth.size(); ++i) {
        if (m_synth[i]->isChecked() && m_synth[i]->isEnabled())
            bits |= 1u << i;
    }
    return bits;
}

// Disables the box of each price the style reads, with the bits numbered as in SynthChecked: a
// mask of 8 disables Close alone. The tick itself is untouched and counts again once another style
// enables the box.
void ImportDialogFrame::EnableSynthesis(unsigned readPrices)
{
    for (int i = 0; i < m_synth.size(); ++i)
        m_synth[i]->setEnabled(!(readPrices & (1u << i)));
}

// Path and style name as the importer's settings keep them.
void ImportDialogFrame::SetSettingsText(const DovraField& settings) const
{
    settings.DeclareItem(kFilename, DovraData(FilePath()), 1);
    settings.DeclareItem(kFormat, DovraData(m_styleName), 1);
}

// The manager is stored before the dialog runs because Save passes it on to the writers, so it has
// to stay valid until this call returns.
int ImportDialogFrame::DoModal(VantroMgr* mgr)
{
    m_mgr = mgr;
    return DoModal();
}

// An empty file or style means that none was given, and OpenWithSettings then uses the kept value.
int ImportDialogFrame::DoModal(const QString& file, const QString& style, VantroMgr* mgr)
{
    m_givenPath = file;
    m_givenStyle = style;
    return DoModal(mgr);
}

// Common opening of the two bulk importers. A path or style given to DoModal wins over the kept
// one. The style list must be declared before this call, as FillStyles reads it, and the selection
// handler runs last, when the path and the selection are both in place.
DovraField ImportDialogFrame::OpenWithSettings(const DovraField& node)
{
    const DovraField settings = DeclareSettings(node, ClassName());
    FillStyles(m_givenStyle.isEmpty() ? settings.SelectItem(kFormat).r_data().c_wstr() : m_givenStyle);
    m_file->setText(m_givenPath.isEmpty() ? settings.SelectItem(kFilename).r_data().c_wstr() : m_givenPath);
    // With no kept item the box stays as it is, unticked on a first opening.
    if (const DovraField o = settings.SelectItem(kOverwrite))
        m_overwrite->setChecked(o.r_data().c_uint() != 0);
    OnCboSelChangeImportFormat();
    return settings;
}

// ---------------------------------------------------------------------------
PriceImportDialog::PriceImportDialog(const Frame& frame, const DovraField* formats, bool keyed, QWidget* parent)
    : ImportDialogFrame(frame, formats, parent), m_table(keyed)
{
}

// Compiles the template only to learn which prices it reads. With no template SynthAll is passed,
// as if all prices were read, so no synthesis can be chosen.
void PriceImportDialog::OnStyleSelected()
{
    SParseStyle style;
    CompileParsingStyle(m_template, style);
    EnableSynthesis(m_template.isEmpty() ? SynthAll : style.nReadPrices);
}

// Adds the file's records to m_table instead of replacing them, so several files can be read
// before one Save. The size taken beforehand lets ShowParse tell earlier records from new ones.
void PriceImportDialog::Parse()
{
    SParseStyle style;
    CompileParsingStyle(m_template, style);
    EoDLineParser parser(style, SynthChecked());
    // Set before ParsePriceFile fills the table, so it speaks only of records from an earlier
    // Parse.
    parser.SetHaveRecords(!m_table.IsEmpty());
    // Reset first, so that a failure before any line is read does not show the previous file's
    // counts.
    m_lastParse = ImportParseSummary();
    m_heldBefore = m_table.Size();
    QStringList headings;
    for (const SParseColumn& c : style.columns)
        headings << c.sHeading;
    // The summary shows what was read before a failure, too.
    struct Show {
        PriceImportDialog* d;
        QStringList headings;
        ~Show() { d->ShowParse(headings, d->m_lastParse, d->m_heldBefore); }
    } show{this, headings};
    ParsePriceFile(FilePath(), parser, m_table, ClassName() + QStringLiteral("::OnBnClickedParse"), m_lastParse, 50,
                   Progress(QStringLiteral("Parsing")));
}

// ---------------------------------------------------------------------------
CZAZezozParseBulkOHLCvDlg::CZAZezozParseBulkOHLCvDlg(const DovraField* formats, const DovraField* node, QWidget* parent)
    : PriceImportDialog({QStringLiteral("CZAZezozParseBulkOHLCvDlg"), 2009,
                         QStringLiteral("Tickmoor Datastore Explorer Bulk OHLCv-EoD Update Dialog"), kStyleListEoD,
                         kEoDFilter, QStringLiteral("txt"), true, kNote},
                        formats, true, parent)
{
    if (node)
        m_node = node->r_Object();
}

void CZAZezozParseBulkOHLCvDlg::OnInitDialog()
{
    ParsingDefs4EoD(m_formats, 1);
    m_settings = OpenWithSettings(m_node);
}

void CZAZezozParseBulkOHLCvDlg::Save()
{
    const ImportWriteSummary w =
        WriteEoDTableBelow(m_node, m_table, Period(), Overwrite(), m_mgr, Progress(QStringLiteral("Saving")), true);
    // Data sets that could not be written come back in w.failed and do not keep the path and style
    // from being stored. An exception from the writer does, since this line is then not reached.
    SetSettingsText(m_settings);
    AddSummaryText(QStringLiteral("Saved: %1 data set(s) written, %2 record(s) without a data set, %3 not written")
                       .arg(w.nDataSets).arg(w.nUnmatched).arg(w.failed.size()));
    // Reported last, when the settings and the summary line are already in place.
    ReportFailed(w.failed);
}

void CZAZezozParseBulkOHLCvDlg::accept()
{
    // OK keeps the path and style chosen, also without a Save, as the short-position
    // importer does: the next opening starts from them.
    Guard("OnOK", [this] {
        // Overwrite is kept on OK alone: Save stores just the path and style, so Cancel after a
        // Save forgets a changed tick. It is stored as a number because OpenWithSettings reads it
        // with c_uint.
        m_settings.DeclareItem(kOverwrite, DovraData(unsigned(Overwrite())), 1);
        SetSettingsText(m_settings);
    });
    QDialog::accept();
}

// ---------------------------------------------------------------------------
CZAZezozParseOHLCvDlg::CZAZezozParseOHLCvDlg(const DovraField* formats, const DovraField* dataSet, QWidget* parent)
    : PriceImportDialog({QStringLiteral("CZAZezozParseOHLCvDlg"), 2000,
                         QStringLiteral("Datastore Market OHLCv Period Update Dialog"), kStyleListTrades, kEoDFilter,
                         QStringLiteral("txt"), true, QString()},
                        formats, false, parent)
{
    // A null pointer and an empty field are treated alike: m_dataSet and m_code stay empty, and
    // the target must come from the search node given to DoModal.
    if (dataSet && *dataSet) {
        m_dataSet = dataSet->r_Object();
        m_dataSet.SetPermissions(DovraPerm_Items, 0);
        m_code = m_dataSet.GetName();
    }
}

// Runs the dialog with a node to search instead of a fixed data set. Once m_search is set, Save
// looks the target up there, even if the constructor was given a data set.
int CZAZezozParseOHLCvDlg::DoModal(const DovraField& search, const QString& file, const QString& style, VantroMgr* mgr)
{
    m_search = search.r_Object();
    m_givenPath = file;
    m_givenStyle = style;
    return DoModal(mgr);
}

void CZAZezozParseOHLCvDlg::OnInitDialog()
{
    ParsingDefs4Trades(m_formats);
    const DovraAttr attrs = m_dataSet ? m_dataSet.r_Attr() : DovraAttr();
    // This dialog keeps its path and style as attributes of the data set itself, not in a settings
    // item. With no data set the answer is empty, and FillStyles then offers the first style
    // unless one was given.
    auto stored = [&](const QString& key) { return m_dataSet ? attrs.SelectItem(key).r_data().c_wstr() : QString(); };
    FillStyles(m_givenStyle.isEmpty() ? stored(kFormat) : m_givenStyle);
    m_file->setText(m_givenPath.isEmpty() ? stored(kFilename) : m_givenPath);
    OnCboSelChangeImportFormat();
}

void CZAZezozParseOHLCvDlg::Save()
{
    DovraField target = m_dataSet;
    // The first code in the table decides the data set, so a file holding several stocks is saved
    // for that one only; the other records are counted in nUnmatched.
    if (m_search) {
        m_code = m_table.FirstCode();
        target = PriceImport_FindDataSet(m_search, m_code);
        if (target)
            target.SetPermissions(DovraPerm_Items, 0);
    }
    // Checked ahead of the write, so a missing data set or an empty code is reported with the code
    // that was looked for.
    if (!target || m_code.isEmpty()) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(ClassName() + QStringLiteral("::OnBnClickedSave"))
            .Message(QStringLiteral("Cannot isolate ZQStore entry for stock[%1]").arg(m_code))
            .Throw(true);
    }
    const ImportWriteSummary w = WriteEoDTableToDataSet(target, m_code, m_table, Period(), Overwrite(), m_mgr);
    // Stored on the data set that received the records, which in a search is the one found, so
    // opening the dialog on it later starts from this file and style.
    target.r_Attr().DeclareItem(kFilename, DovraData(FilePath()), 1);
    target.r_Attr().DeclareItem(kFormat, DovraData(m_styleName), 1);
    AddSummaryText(QStringLiteral("Saved into %1: %2 record(s) written, %3 of another stock skipped")
                       .arg(target.GetName()).arg(w.nRecords).arg(w.nUnmatched));
}

// ---------------------------------------------------------------------------
CZAZezozParseBulkShortsDlg::CZAZezozParseBulkShortsDlg(const DovraField* formats, const DovraField* node, QWidget* parent)
    : ImportDialogFrame({QStringLiteral("CZAZezozParseBulkShortsDlg"), 2028,
                         QStringLiteral("Tickmoor Datastore Explorer Bulk Shorts Update Dialog"), kStyleListShorts,
                         kShortsFilter, QStringLiteral("csv"), false, kNote},
                        formats, parent)
{
    if (node)
        m_node = node->r_Object();
}

void CZAZezozParseBulkShortsDlg::OnInitDialog()
{
    ParsingDefs4Shorts(m_formats, 1);
    m_settings = OpenWithSettings(m_node);
}

// Hands the file to m_report without the selected template. A style is needed all the same,
// because UpdateStatus enables Parse only when there is a template.
void CZAZezozParseBulkShortsDlg::Parse()
{
    struct Show {
        CZAZezozParseBulkShortsDlg* d;
        ~Show()
        {
            // The date headings come from the report, so they are asked for in the destructor,
            // after the file has been read.
            QStringList headings{QStringLiteral("Description"), QStringLiteral("Code")};
            d->ShowParse(headings + d->m_report.DateHeadings(), d->m_report.Summary());
        }
    } show{this};
    m_report.Parse(FilePath(), ClassName() + QStringLiteral("::OnBnClickedParse"), 50, Progress(QStringLiteral("Parsing")));
}

// Takes its data from the report instead of a price table, and otherwise keeps the order of the
// bulk price importer: write, store the settings, add the summary, report failures.
void CZAZezozParseBulkShortsDlg::Save()
{
    const ShortsWriteSummary w =
        WriteShortsReportBelow(m_node, m_report, Period(), Overwrite(), m_mgr, Progress(QStringLiteral("Saving")));
    SetSettingsText(m_settings);
    AddSummaryText(QStringLiteral("Saved: %1 bar(s) of %2 data set(s) updated, %3 not written")
                       .arg(w.nBars).arg(w.nDataSets).arg(w.failed.size()));
    ReportFailed(w.failed);
}

// Stores path, style and Overwrite for the next opening, whether or not anything was saved.
void CZAZezozParseBulkShortsDlg::accept()
{
    Guard("OnOK", [this] {
        m_settings.DeclareItem(kOverwrite, DovraData(unsigned(Overwrite())), 1);
        SetSettingsText(m_settings);
    });
    QDialog::accept();
}
