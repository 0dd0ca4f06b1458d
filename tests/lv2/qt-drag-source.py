#!/usr/bin/python3
"""A Qt 5 drag source as KDE's file manager and Qtractor's file views are: a 120-pixel window
at X, Y (the screen's top left by default) whose drag offers one file as a URL. Prints
"ready" once shown, then how the drag ended: "ended" (the target took it) or "failed" (Qt's
drag returned no action).
Usage: qt-drag-source.py FILE_URI [X Y]"""
import sys

from PyQt5.QtCore import QMimeData, Qt, QTimer, QUrl
from PyQt5.QtGui import QDrag
from PyQt5.QtWidgets import QApplication, QLabel

app = QApplication(sys.argv[:1])
uri = sys.argv[1]


class Source(QLabel):
    def mousePressEvent(self, event):
        self.start = event.pos()

    def mouseMoveEvent(self, event):
        if not (event.buttons() & Qt.LeftButton) or (event.pos() - self.start).manhattanLength() < QApplication.startDragDistance():
            return
        data = QMimeData()
        data.setUrls([QUrl(uri)])
        drag = QDrag(self)
        drag.setMimeData(data)
        result = drag.exec_(Qt.CopyAction)
        print("ended" if result != Qt.IgnoreAction else "failed", flush=True)
        QTimer.singleShot(200, app.quit)


source = Source("song.mid")
source.setWindowFlags(Qt.Window | Qt.FramelessWindowHint)
source.resize(120, 120)
source.move(int(sys.argv[2]) if len(sys.argv) > 3 else 0, int(sys.argv[3]) if len(sys.argv) > 3 else 0)
source.show()
QTimer.singleShot(300, lambda: print("ready", flush=True))
QTimer.singleShot(45000, app.quit)
app.exec_()
