/*
 * Creates, runs and tears down the application's two top objects in a fixed order.
 * createApplicationObjects sets the titles, clears the show-main-form flag, and builds the data
 * module with its loading and wait hooks before the main window. runMessageLoop enters the Qt loop
 * only when that flag is set again and no termination was asked for. destroyApplicationObjects
 * deletes the window first, then the data module.
 */
#include "app/Startup.h"

#include "app/WaitNoticeHook.h"

#include "data/Unit_2_1.h"
#include "journal/Unit2.h"
#include "journal/Unit4.h"
#include "platform/ApplicationState.h"

#include <QApplication>

namespace app {

Startup createApplicationObjects() {
    platform::setApplicationTitle(QString::fromUtf8(ApplicationTitle));
    QApplication::setApplicationName(QStringLiteral("KEL 14"));
    // Cleared here, so runMessageLoop shows the window and runs the loop only once something sets
    // the flag again.
    platform::setShowMainForm(false);

    Startup objects;
    objects.dataModule = new TDM_TAZ_2();
    objects.dataModule->LoadingNotice = journal::loadingNoticeHook();
    objects.dataModule->ADO_TAZ.setWaitHook(waitNoticeHook());
    objects.mainWindow = new TForm2();
    return objects;
}

int runMessageLoop(const Startup& objects) {
    if (platform::terminationRequested())
        return 0;
    if (platform::showMainForm() && objects.mainWindow != nullptr)
        objects.mainWindow->showMaximized();
    else
        return 0; // nothing to show: a loop without a window would never end
    return QApplication::exec();
}

void destroyApplicationObjects(Startup& objects) {
    delete objects.mainWindow;
    // Nulled after each delete, so a second call deletes nothing, because deleting a null pointer
    // does nothing.
    objects.mainWindow = nullptr;
    delete objects.dataModule;
    objects.dataModule = nullptr;
}

} // namespace app
