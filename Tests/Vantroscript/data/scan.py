import QzRoot, QzScanner
h = QzRoot.CScannerOpen('this')
QzScanner.Rewind(h)
bars = 0
while QzScanner.Step(h, 5, 1):
    bars += 1
QzScanner.Declvar_i(h, 'bars', bars)
QzScanner.Declvar_d(h, 'half', bars / 2)
QzScanner.Setenvar_s(h, 'Comments', QzScanner.StockCode(h) + ' scanned')
QzScanner.ES_Selected(h, 1)
