// Kestrum - process viewer and task manager.
// Saving lists and viewers, the viewers in the context menus, and the program browser of Create
// Process, as the user meets them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <fstream>
#include <iterator>

#include "../util/FullFolder.h"
#include "tools/ListCommands.h"

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Answers the modal windows that come up, one after the other, until the handler says done.
class ModalAnswers {
public:
    explicit ModalAnswers(std::function<bool(QWidget*)> handler) : m_handler(std::move(handler))
    {
        QTimer::singleShot(50, [this] { Poll(); });
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != m_last) {
            m_last = modal;
            if (m_handler(modal))
                return;
        }
        QTimer::singleShot(20, [this] { Poll(); });
    }

    std::function<bool(QWidget*)> m_handler;
    QWidget* m_last = nullptr;
};

}  // namespace

// File -> Save over an existing list on a full disk: the old list stays byte for byte and the
// message names the system's reason.
TEST(FilesGuiTest, SavingOverAListOnAFullDiskKeepsItAndSaysWhy)
{
    FullFolder folder;
    KES_NEED_FULL_FOLDER(folder);
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Process", "Path"});
    // Larger than the page the old list frees when it is cut.
    for (int i = 0; i < 200; ++i)
        model.appendRow({new QStandardItem(QStringLiteral("proc%1").arg(i)),
                         new QStandardItem(QStringLiteral("/usr/lib/some/where/proc%1").arg(i))});
    const std::string path = folder.File("Processes.txt");
    std::ofstream(path, std::ios::binary) << "Process\tPath\t\r\n-------------\r\nold\t/old\t\r\n";
    const std::string before = ReadBytes(path);
    ASSERT_TRUE(folder.Fill());

    QTableView view;
    view.setModel(&model);
    QString message;
    ModalAnswers answers([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return false;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            return false;
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {  // "replace it?"
            yes->click();
            return false;
        }
        message = box->text();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    EXPECT_FALSE(SaveListAsText(view, QStringLiteral("Processes")));
    EXPECT_EQ(message.toStdString(), "Cannot write " + path + ".\n\nNo space left on device");
    EXPECT_EQ(ReadBytes(path), before);

    QString error;
    EXPECT_FALSE(WriteListFile(model, QString::fromStdString(path), &error));
    EXPECT_EQ(error.toStdString(), "No space left on device");
    EXPECT_EQ(ReadBytes(path), before);
}
