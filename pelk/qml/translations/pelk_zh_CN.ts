<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Zelmar Print</source>
        <translation>泽尔玛打印</translation>
    </message>
</context>
</TS>
