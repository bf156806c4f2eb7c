import { dictionary } from "./text_en";

export const TEXT_TH = dictionary({
  "sidebar.finished": "เสร็จแล้ว",
  "sidebar.noPageLoaded": "ยังไม่ได้โหลดหน้า",
  "reader.empty": "วาง URL หรืออัปโหลดรูป แล้วกด Start",
  "reader.visionHint": "ใช้กับการกด Retry page, Repair Page หรือ Vision Fix ครั้งถัดไป",
  "upload.help": "รูปจะถูกคัดลอกเข้าคลังของแอปและเปิดใน Reader ก่อนแปล",
  "upload.createNew": "สร้างใหม่หรือพิมพ์ด้านล่าง",
  "upload.noFiles": "ยังไม่ได้เลือกไฟล์",
  "webImport.help": "รูปจากหน้านี้จะถูกคัดลอกเข้าคลังของแอปและเปิดใน Reader ก่อนแปล",
  "webImport.matched": "ตรงกับมังงะที่มีอยู่แล้ว",
  "webImport.duplicateChapter": "มีตอนนี้อยู่แล้ว กรุณาเปลี่ยนชื่อตอน",
  "webImport.statusReady": "ตรวจชื่อเรื่องและชื่อตอน แล้วกด Next",
  "settings.interfaceLanguageHelp": "เปลี่ยนภาษาของเมนูหลัก คู่มือ และป้ายหลักของแอป",
  "settings.apiKeyPlaceholder": "เว้นว่างไว้เพื่อใช้คีย์ที่บันทึกไว้",
  "settings.sourceLanguageHelp": "เลือกภาษาที่พิมพ์อยู่บนหน้ามังงะ ช่วยให้ OCR อ่านได้ดีขึ้นก่อนให้ AI แปล",
  "settings.ocrTextNoteHelp":
    "บอก AI ว่า OCR มักอ่านผิดตรงไหน หรือ scanlation ใช้ภาษาอะไร เพื่อให้แปลตามความหมายแทนตัวอักษรที่ OCR อ่านผิด",
  "settings.ocrTextNoteExample": "ตัวอย่าง: ต้นฉบับเป็นภาษาเวียดนามไม่มีวรรณยุกต์ และ OCR มักอ่านชื่อตัวละครผิด",
  "settings.ocrTextNotePlaceholder": "เพิ่มหมายเหตุ OCR ที่นี่",
  "settings.customPromptHelp":
    "เพิ่มกฎสำหรับเรื่องนี้ เช่น ชื่อตัวละคร คำเรียกขาน น้ำเสียง ตำแหน่ง หรือคำศัพท์ที่ต้องแปลให้คงที่",
  "settings.customPromptExample": "ตัวอย่าง: แปล Academy ว่า สถาบันเวทมนตร์ และคงชื่อ Will ไว้เป็น Will",
  "settings.customPromptPlaceholder": "เพิ่มกฎเฉพาะของเรื่องที่นี่",
  "settings.basePromptHelp": "นี่คือ prompt หลักที่ใช้ทุกครั้ง แก้ไขเฉพาะเมื่อต้องการเปลี่ยนสไตล์การแปลทั้งหมด",
  "settings.basePromptExample": "ตัวอย่าง: ให้ภาษาไทยสุภาพขึ้น หรือให้บทพูดสั้นลงทั้งเรื่อง",
  "settings.basePromptPlaceholder": "แก้ไข base prompt ที่นี่",
  "settings.helpTextFitReadable": "Readable: ตัวอักษรใหญ่ขึ้น เหมาะเมื่อต้องการอ่านง่ายที่สุด",
  "settings.helpTextFitBalanced": "Balanced: แนะนำสำหรับการใช้งานทั่วไป",
  "settings.helpTextFitStrict": "Strict: ลดข้อความล้นบับเบิลโดยยอมให้ตัวอักษรเล็กลงเมื่อจำเป็น",
  "settings.helpGroupingOff": "Off: ใช้กล่อง OCR ดิบโดยไม่จัดกลุ่ม",
  "settings.helpGroupingConservative":
    "Conservative: จัดกลุ่มน้อยลง ลดการรวมผิด แต่บับเบิลเดียวอาจถูกแยกเป็นหลายกล่อง",
  "settings.helpGroupingBalanced": "Balanced: แนะนำสำหรับหน้ามังงะส่วนใหญ่",
  "settings.helpGroupingAggressive": "Aggressive: จัดกลุ่มมากขึ้น เหมาะเมื่อ OCR แยกคำ แต่อาจรวมบับเบิลผิด",
  "settings.helpCleanupMode":
    "Cleanup Mode: White Fill ระบายพื้นที่ข้อความเดิมเป็นสีขาวและปลอดภัยที่สุด Text Inpaint พยายามลบเฉพาะตัวอักษรเดิม Bubble Clean เป็นโหมดเบต้าแบบระมัดระวังสำหรับบับเบิลคำพูดเรียบ ๆ และจะถอยกลับเมื่อไม่แน่ใจ",
  "settings.helpTextInpaint": "Text Inpaint ทำงานได้ดีที่สุดกับบับเบิลคำพูดเรียบ ๆ พื้นหลังที่มีรายละเอียดอาจเบลอหรือลบไม่หมด",
  "settings.helpOutlineSize":
    "Outline Size: ความหนาของขอบตัวอักษรคำแปล 0 คือปิดขอบ 15-25 เหมาะกับมังงะขาวดำ และ 30 ขึ้นไปช่วยในฉากมืดหรือมีรายละเอียดมาก",
  "settings.helpOutlineColor": "Outline Color: สีขอบตัวอักษรคำแปล ปกติใช้สีขาวเพื่อให้ตัวอักษรสีดำอ่านง่ายบนภาพต้นฉบับ",
  "settings.debugBBoxHelp": "สร้างภาพดีบักที่วาดกล่อง OCR และข้อความที่จัดกลุ่มทับบนหน้ามังงะ เพื่อให้ตรวจปัญหาการตรวจจับได้",
  "settings.debugBBoxExample": "ตัวอย่าง: ถ้าคำแปลล้นบับเบิลหรือกล่องสีขาวบังภาพ ให้เปิดตัวเลือกนี้แล้วดูภาพดีบักที่สร้างขึ้น",
  "status.languageSaved": "เปลี่ยนภาษา UI แล้ว",
});
