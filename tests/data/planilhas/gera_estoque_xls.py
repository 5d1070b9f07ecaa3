#!/usr/bin/python3
# Writes estoque.xls, the Excel 97-2003 fixture of the spreadsheet reader
# tests. Needs python3-xlwt: /usr/bin/python3 gera_estoque_xls.py
import datetime
import os
import xlwt

data = xlwt.easyxf(num_format_str='dd/mm/yyyy')
data_hora = xlwt.easyxf(num_format_str='dd/mm/yyyy hh:mm:ss')
decimal = xlwt.easyxf(num_format_str='#,##0.00')

livro = xlwt.Workbook(encoding='utf-8')
itens = livro.add_sheet('Itens')
for c, titulo in enumerate(['CD_SPED', 'CD_NCM', 'DS_PRODMERC', 'QT_PRODMERC', 'VR_ICMS', 'DT_ENTRADA']):
    itens.write(0, c, titulo)
itens.write(1, 0, '001')
itens.write(1, 1, '22030000')
itens.write(1, 2, 'Cerveja lata 350ml')
itens.write(1, 3, 12)
itens.write(1, 4, 10.5, decimal)
itens.write(1, 5, datetime.date(2024, 3, 5), data)
itens.write(2, 0, '002')
itens.write(2, 1, 85171231)
itens.write(2, 2, 'Açúcar cristal')
itens.write(2, 3, 1234.5)
itens.write(2, 4, 0.1 + 0.2)
itens.write(2, 5, datetime.datetime(2024, 3, 5, 10, 20, 30), data_hora)
itens.write(3, 0, '003')
itens.write(3, 2, 'Descrição com\nquebra')
itens.write(3, 3, 7)
itens.write(3, 4, -2.25)

resumo = livro.add_sheet('Resumo Geral')
resumo.write(0, 0, 'Total')
resumo.write(2, 2, 'fim')

livro.add_sheet('Vazia')

livro.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'estoque.xls'))
